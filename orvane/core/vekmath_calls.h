// The processing library as the monitor calls it: one table of its entry
// points, bound by name once from the library loaded as "Vekmath.dll". The
// board, the calibration and scaling classes, the form and the run all go
// through it, so a test double fills this one table and nothing else.
#pragma once
#include <vekmath.h>

namespace orvane::core {

// Board selection and the simulated board's test signals.
#define ORVANE_VEKMATH_SELECTION_ENTRIES(X) \
  X(SelectBoard)                            \
  X(SetTestSine)

// The calibration file.
#define ORVANE_VEKMATH_CALIBRATION_ENTRIES(X) \
  X(SaveCalibration)                          \
  X(LoadCalibration)

// Array routines.
#define ORVANE_VEKMATH_ARRAY_ENTRIES(X) \
  X(Int16ToFloat)                       \
  X(ArraySubC)                          \
  X(ArrayMulC)                          \
  X(ArrayDivC)                          \
  X(ArrayAddC)                          \
  X(FloatToInt16)

// The waveform class's array, detection, smoothing and generator routines.
#define ORVANE_VEKMATH_WAVEFORM_ENTRIES(X) \
  X(ArrayAdd)                              \
  X(ArraySub)                              \
  X(ArrayAbs)                              \
  X(ArrayFill)                             \
  X(ArraySum)                              \
  X(ArrayMean)                             \
  X(ArrayMaxIndex)                         \
  X(ArrayMinIndex)                         \
  X(ArrayShift)                            \
  X(ArrayMovingAverage)                    \
  X(GenerateSine)                          \
  X(DetectPeaks)                           \
  X(DetectLevelEvents)                     \
  X(DecimateMinMax)

// Acquisition, readout and conversion.
#define ORVANE_VEKMATH_ACQUISITION_ENTRIES(X) \
  X(GetErrorText)                             \
  X(SetupSampling2)                           \
  X(SetupSampling)                            \
  X(StartSampling)                            \
  X(StopSampling)                             \
  X(CloseBoard)                               \
  X(ReadBlock)                                \
  X(ConvertBlock)

// The monitor's wave graph.
#define ORVANE_VEKMATH_WAVE_GRAPH_ENTRIES(X) \
  X(SetupWaveGraph)                          \
  X(SetupWaveGraph2)                         \
  X(DrawWaveGraph)                           \
  X(SetupWaveGraph_XLINE)

// The sample ring as the buffer viewer reads it.
#define ORVANE_VEKMATH_RING_ENTRIES(X) \
  X(GetRingPosition2)                  \
  X(GetSampleCount)                    \
  X(GetRingLength)                     \
  X(GetRingPosition)                   \
  X(ReadRing2)                         \
  X(ReadRing3)

// The single drawing target.
#define ORVANE_VEKMATH_DRAWING_ENTRIES(X) \
  X(SetDrawTarget)                        \
  X(SetDrawArea)                          \
  X(SetDrawRange)                         \
  X(SetPen)                               \
  X(DrawLine)                             \
  X(DrawLineRECT)                         \
  X(DrawWave)                             \
  X(DrawWave2)                            \
  X(DrawAxes)                             \
  X(SetTextSize)                          \
  X(DrawTextAt)

// The camera, its list file and the video recorded beside a run.
#define ORVANE_VEKMATH_CAMERA_ENTRIES(X) \
  X(CameraInit)                          \
  X(CameraExit)                          \
  X(SelectCamera)                        \
  X(OpenCamera)                          \
  X(CloseCamera)                         \
  X(ListCameras)                         \
  X(StartRecord)                         \
  X(EndRecord)                           \
  X(GetCaptureCounts)                    \
  X(GetCaptureTimes)                     \
  X(GetLastStatus)

// Every entry point, in the order the table binds them.
#define ORVANE_VEKMATH_ENTRIES(X)       \
  ORVANE_VEKMATH_SELECTION_ENTRIES(X)   \
  ORVANE_VEKMATH_CALIBRATION_ENTRIES(X) \
  ORVANE_VEKMATH_ARRAY_ENTRIES(X)       \
  ORVANE_VEKMATH_WAVEFORM_ENTRIES(X)    \
  ORVANE_VEKMATH_ACQUISITION_ENTRIES(X) \
  ORVANE_VEKMATH_WAVE_GRAPH_ENTRIES(X)  \
  ORVANE_VEKMATH_RING_ENTRIES(X)        \
  ORVANE_VEKMATH_DRAWING_ENTRIES(X)     \
  ORVANE_VEKMATH_CAMERA_ENTRIES(X)

#define ORVANE_VEKMATH_MEMBER(name) decltype(&::name) name = nullptr;

// One slot per entry point, typed by the library's own declaration.
struct VekmathCalls {
  ORVANE_VEKMATH_ENTRIES(ORVANE_VEKMATH_MEMBER)
};

#undef ORVANE_VEKMATH_MEMBER

// The table of the library loaded as "Vekmath.dll", bound on first use and
// kept for the whole run (the library stops and closes the board in its
// detach). Entry points it lacks stay empty; callers test before calling.
const VekmathCalls& LoadedVekmath();

// Names of the entry points LoadedVekmath() could not bind, comma-separated.
const char* MissingVekmathEntries();

// The table in use: the one installed by UseVekmathCalls, else the loaded
// library's.
const VekmathCalls& VekmathInUse();

// Installs a table in place of the library's (tests); nullptr goes back to
// the loaded library. The table is copied as it is. Call from one thread
// while no class is at work.
void UseVekmathCalls(const VekmathCalls* calls);

// The fixed path by which the board class loads the library a second time.
inline constexpr const char* kFixedLibraryPath = "C:\\Windows\\system32\\VKL.DLL";

}  // namespace orvane::core

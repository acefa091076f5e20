/*
 * Lends the analog-input driver a host memory block to fill by bus mastering, and allocates, hands
 * over and frees the host ring that uses it. SetUpHostRing frees any old ring, allocates
 * AiHostRingSize bytes, resets the ring fields under Library().lock and passes the block to
 * HandOverBuffer. HandOverBuffer takes back any earlier hand-over, gets a per-index event,
 * registers the block through the input BufferHandOver and then sends the bus-master setup.
 * FreeHostRing clears the ring pointers under the lock before it takes the block back and frees
 * it.
 */
#include "ai_host_buffer.h"

#include <outside/halvikdrv.h>

#include "buffer_hand_over.h"
#include "event_threads.h"
#include "library_state.h"
#include "transport.h"

namespace halvik::airun {

namespace drv = halvikdrv;

namespace {

// Packs the process id, the length in 32-bit words, the block's address and a flag of 1 into one
// bus-master setup request, and returns the driver's status.
LONG sendSetUp(const DeviceRecord& r, void* buffer, uint32_t words) {
  drv::AiBlock b;
  b.put<int32_t>(drv::ai::kMemorySizeIn, static_cast<int32_t>(Library().processId));
  b.put<int32_t>(drv::ai::kBufferWords, static_cast<int32_t>(words));
  b.put<uint64_t>(drv::ai::kBufferAddress, reinterpret_cast<uintptr_t>(buffer));
  b.put<int32_t>(drv::ai::kBufferFlag, 1);
  return SendKernel(r, drv::kAiBusMasterSetup, b.data(), b.size(), drv::ai::kStatus);
}

}  // namespace

LONG SendBufferRelease(const DeviceRecord& r) {
  drv::AiBlock b;
  return SendKernel(r, drv::kAiBusMasterRelease, b.data(), b.size(), drv::ai::kStatus);
}

bool BufferHandedOver(uint16_t index) { return HandOverOf(index, BufferUser::Input).held(); }

void TakeBufferBack(DeviceRecord& r, uint16_t index) { HandOverOf(index, BufferUser::Input).takeBack(r); }

LONG HandOverBuffer(DeviceRecord& r, uint16_t index, void* buffer, uint32_t words) {
  BufferHandOver& h = HandOverOf(index, BufferUser::Input);
  // An earlier hand-over of this index is taken back first, so a repeated call does not leave the
  // previous block with the driver.
  h.takeBack(r);
  HANDLE event = BufferEvent(r.AiBufferEvent, "XANAIBUFEVENT%X", index);
  if (!validHandle(event)) return kStatusNoBuffer;
  // handOver takes the length in bytes, so 4096 words give 16384 bytes; a missing event or a
  // refused hand-over returns kStatusNoBuffer before any setup is sent.
  if (!h.handOver(r, drv::kAiHostBuffer, buffer, words * 4, event)) return kStatusNoBuffer;
  return sendSetUp(r, buffer, words);
}

LONG SetUpHostRing(DeviceRecord& r, uint16_t index) {
  FreeHostRing(r, index);
  EnterCriticalSection(&Library().lock);
  // The size is copied under the lock and the allocation runs outside it, so the lock is not held
  // across GlobalAlloc.
  const uint32_t size = r.AiHostRingSize;
  LeaveCriticalSection(&Library().lock);
  void* ring = GlobalAlloc(GMEM_FIXED, size);
  if (ring == nullptr) return kStatusNoBuffer;
  EnterCriticalSection(&Library().lock);
  r.AiHostRing = ring;
  // Both ring pointers name the same block, and the read word, lap count and half flag start at
  // zero for an empty ring.
  r.AiHostRingState = ring;
  r.AiHostRingRead = 0;
  r.AiHostRingCount = 0;
  r.AiHostRingFlags = 0;
  LeaveCriticalSection(&Library().lock);
  LONG status = HandOverBuffer(r, index, ring, size / 4);
  // Only kStatusNoBuffer frees the ring; any other status from the setup leaves the ring allocated
  // and handed over.
  if (status == kStatusNoBuffer) FreeHostRing(r, index);
  return status;
}

void FreeHostRing(DeviceRecord& r, uint16_t index) {
  EnterCriticalSection(&Library().lock);
  void* ring = r.AiHostRing;
  r.AiHostRing = nullptr;
  r.AiHostRingState = nullptr;
  LeaveCriticalSection(&Library().lock);
  // A second call, or a call with no ring set up, finds nullptr here and returns without touching
  // the driver.
  if (ring == nullptr) return;
  TakeBufferBack(r, index);
  GlobalFree(ring);
}

}  // namespace halvik::airun

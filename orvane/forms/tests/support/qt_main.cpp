// The GUI tests share one application object; without a display they run
// on the offscreen platform, with two screens: a usual desktop first, and
// beside it one of 1000 pixels high, the smallest the monitor is used on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryFile>

namespace {

constexpr char kScreens[] =
    R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96,)"
    R"( "logicalBaseDpi": 96, "dpr": 1},)"
    R"( {"name": "small", "x": 1920, "y": 0, "width": 1280, "height": 1000, "logicalDpi": 96,)"
    R"( "logicalBaseDpi": 96, "dpr": 1}]})";

}  // namespace

int main(int argc, char** argv) {
  QTemporaryFile screens;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (screens.open() && screens.write(kScreens) == static_cast<qint64>(sizeof kScreens - 1) && screens.flush())
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
  }
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

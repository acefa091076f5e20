/*
 * Runs ExportFrame's checks as short-circuit chains: pass keeps a zero status and otherwise
 * records it through fail. deviceRequest wraps one simpleRequest behind the handle lookup.
 */
#include "export_frame.h"

namespace skorra {

ExportFrame::ExportFrame(HANDLE h) : Device(lookup(h)) {
  if (!static_cast<const Device&>(*this)) status_ = SK_E_UNKNOWN_HANDLE;
}

bool ExportFrame::readInfo(bool locked) { return pass(deviceInfo(*this, info, locked)); }

bool ExportFrame::stopped() {
  uint32_t state = 0;
  return pass(samplingState(*this, state)) && (state == SK_STATE_STOPPED || fail(SK_E_BUSY));
}

bool ExportFrame::model(uint32_t model) {
  return readInfo() && (info.dw[SK_INFO_MODEL] == model || fail(SK_E_NOT_AVAILABLE));
}

uint32_t deviceRequest(HANDLE h, uint32_t fn, uint32_t dwords) {
  ExportFrame d(h);
  return d.found() ? simpleRequest(d, fn, dwords) : d.status();
}

}  // namespace skorra

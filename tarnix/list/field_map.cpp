/*
 * Maps each kind's list record fields onto the matching fields of a board slot in the kind's image
 * as pairs of byte offsets, with the grouped analog and digital kinds also mapping interrupts and
 * names onto a group slot, and copies one field at a time in either direction. A caller gets a
 * kind's map from FieldMapOf and passes each link to CopyToSlot or CopyToRecord together with a
 * record pointer and a slot pointer. Numbers are copied raw, and texts are copied bounded and
 * always terminated, so an unterminated text on either side never runs past its field.
 */
#include "list/field_map.h"

#include <cstring>

#include <tarnix_records.h>

#include "list/board_list_view.h"

namespace tarnix {

namespace {

using xanconfig::BoardSlot;
using xanconfig::GroupSlot;

// A numeric link covers count 4-byte values copied as one block, so ioAddresses with a count of 8
// moves 32 bytes in a single memcpy; its count field stays 1.
constexpr FieldLink num(std::size_t record, std::size_t slot, std::size_t count = 1) {
  return {static_cast<uint16_t>(record), static_cast<uint16_t>(slot), static_cast<uint16_t>(4 * count), 1, false};
}
// A text link covers count strings of bytes bytes each, copied one by one so that each is bounded
// and terminated on its own.
constexpr FieldLink text(std::size_t record, std::size_t slot, std::size_t bytes, std::size_t count = 1) {
  return {static_cast<uint16_t>(record), static_cast<uint16_t>(slot), static_cast<uint16_t>(bytes),
          static_cast<uint16_t>(count), true};
}

// Both sides are byte offsets: REC into a list record type, SLOT into BoardSlot.
#define REC(type, field) offsetof(type, field)
#define SLOT(field) offsetof(BoardSlot, field)

// Every map starts with this link: the model name sits in the common record head and in the slot's
// boardName.
constexpr FieldLink kBoardName = text(offsetof(RecordHead, boardName), SLOT(boardName), kBoardNameBytes);

// Eight I/O addresses, eight IRQ numbers and eight object names move for each serial board.
constexpr FieldLink kSerial[] = {
    kBoardName,
    num(REC(SerialBoardRecord, ioAddresses), SLOT(ioAddresses), 8),
    num(REC(SerialBoardRecord, irqNos), SLOT(irqNos), 8),
    num(REC(SerialBoardRecord, dma), SLOT(dma)),
    num(REC(SerialBoardRecord, memoryAddress), SLOT(memoryAddress)),
    num(REC(SerialBoardRecord, channelFirst), SLOT(channelFirst)),
    num(REC(SerialBoardRecord, channelLast), SLOT(channelLast)),
    num(REC(SerialBoardRecord, boardId), SLOT(boardId)),
    num(REC(SerialBoardRecord, slotNo), SLOT(slotNo)),
    text(REC(SerialBoardRecord, hardwareKey), SLOT(hardwareKey), kObjectNameBytes),
    num(REC(SerialBoardRecord, fifoFlowEnable), SLOT(fifoFlowEnable)),
    num(REC(SerialBoardRecord, rxFifo), SLOT(rxFifo)),
    text(REC(SerialBoardRecord, comController), SLOT(comController), kComControllerBytes),
    text(REC(SerialBoardRecord, objectNames), SLOT(objectNames), kObjectNameBytes, 8),
    num(REC(SerialBoardRecord, txFifo), SLOT(txFifo)),
    num(REC(SerialBoardRecord, forceFifoEnable), SLOT(forceFifoEnable)),
};

constexpr FieldLink kAnalog[] = {
    kBoardName,
    num(REC(AnalogBoardRecord, ioAddress), SLOT(ioAddress)),
    num(REC(AnalogBoardRecord, dma), SLOT(dma)),
    num(REC(AnalogBoardRecord, memoryAddress), SLOT(memoryAddress)),
    num(REC(AnalogBoardRecord, boardConfig), SLOT(boardConfig)),
    num(REC(AnalogBoardRecord, boardId), SLOT(boardId)),
    num(REC(AnalogBoardRecord, slotNo), SLOT(slotNo)),
    text(REC(AnalogBoardRecord, hardwareKey), SLOT(hardwareKey), kObjectNameBytes),
};
// This link and the group name below are offsets into GroupSlot, not BoardSlot, so the slot
// pointer passed with them must point at a group slot.
constexpr FieldLink kAnalogInterrupt = num(REC(AnalogBoardRecord, irqNo), offsetof(GroupSlot, irqNo));
constexpr FieldLink kAnalogGroupName =
    text(REC(AnalogBoardRecord, objectName), offsetof(GroupSlot, objectName), kObjectNameBytes);

constexpr FieldLink kDigital[] = {
    kBoardName,
    num(REC(DigitalBoardRecord, ioAddress), SLOT(ioAddress)),
    num(REC(DigitalBoardRecord, dma), SLOT(dma)),
    num(REC(DigitalBoardRecord, memoryAddress), SLOT(memoryAddress)),
    num(REC(DigitalBoardRecord, boardId), SLOT(boardId)),
    num(REC(DigitalBoardRecord, slotNo), SLOT(slotNo)),
    text(REC(DigitalBoardRecord, hardwareKey), SLOT(hardwareKey), kObjectNameBytes),
};
// Four interrupt numbers form one 16-byte block that lands in the group slot's digitalIrqNos.
constexpr FieldLink kDigitalInterrupts =
    num(REC(DigitalBoardRecord, irqNos), offsetof(GroupSlot, digitalIrqNos), 4);
constexpr FieldLink kDigitalGroupName =
    text(REC(DigitalBoardRecord, objectName), offsetof(GroupSlot, objectName), kObjectNameBytes);

constexpr FieldLink kGpib[] = {
    kBoardName,
    num(REC(GpibBoardRecord, ioAddress), SLOT(ioAddress)),
    num(REC(GpibBoardRecord, irqNo), SLOT(irqNo)),
    num(REC(GpibBoardRecord, memoryAddress), SLOT(memoryAddress)),
    num(REC(GpibBoardRecord, myAddress), SLOT(myAddress)),
    num(REC(GpibBoardRecord, masterMode), SLOT(masterMode)),
    num(REC(GpibBoardRecord, dmaCh), SLOT(dmaCh)),
    num(REC(GpibBoardRecord, dmaMode), SLOT(dmaMode)),
    num(REC(GpibBoardRecord, handshakeTiming), SLOT(handshakeTiming)),
    num(REC(GpibBoardRecord, boardId), SLOT(boardId)),
    num(REC(GpibBoardRecord, slotNo), SLOT(slotNo)),
    text(REC(GpibBoardRecord, hardwareKey), SLOT(hardwareKey), kObjectNameBytes),
    text(REC(GpibBoardRecord, objectName), SLOT(objectName), kObjectNameBytes),
};

constexpr FieldLink kCounter[] = {
    kBoardName,
    num(REC(CounterBoardRecord, ioAddress), SLOT(ioAddress)),
    num(REC(CounterBoardRecord, irqNo), SLOT(irqNo)),
    num(REC(CounterBoardRecord, dma), SLOT(dma)),
    num(REC(CounterBoardRecord, memoryAddress), SLOT(memoryAddress)),
    num(REC(CounterBoardRecord, boardId), SLOT(boardId)),
    num(REC(CounterBoardRecord, slotNo), SLOT(slotNo)),
    text(REC(CounterBoardRecord, hardwareKey), SLOT(hardwareKey), kObjectNameBytes),
    text(REC(CounterBoardRecord, objectName), SLOT(objectName), kObjectNameBytes),
};

// The board's own interrupts are the slot's first two; the axes' object
// names its first four.
constexpr FieldLink kStepper[] = {
    kBoardName,
    num(REC(StepperBoardRecord, ioAddress), SLOT(ioAddress)),
    num(REC(StepperBoardRecord, irqNo1), SLOT(irqNos[0])),
    num(REC(StepperBoardRecord, irqNo2), SLOT(irqNos[1])),
    num(REC(StepperBoardRecord, dma), SLOT(dma)),
    num(REC(StepperBoardRecord, memoryAddress), SLOT(memoryAddress)),
    num(REC(StepperBoardRecord, boardId), SLOT(boardId)),
    num(REC(StepperBoardRecord, slotNo), SLOT(slotNo)),
    num(REC(StepperBoardRecord, axisNum), SLOT(axisNum)),
    num(REC(StepperBoardRecord, baseEnhMode), SLOT(baseEnhMode)),
    text(REC(StepperBoardRecord, hardwareKey), SLOT(hardwareKey), kObjectNameBytes),
    text(REC(StepperBoardRecord, objectName), SLOT(objectName), kObjectNameBytes),
    text(REC(StepperBoardRecord, axisObjectNames), SLOT(objectNames), kObjectNameBytes, 4),
};

// The COM-port map has a single I/O address and IRQ but eight object names.
constexpr FieldLink kComPort[] = {
    kBoardName,
    num(REC(ComPortBoardRecord, ioAddress), SLOT(ioAddress)),
    num(REC(ComPortBoardRecord, irqNo), SLOT(irqNo)),
    num(REC(ComPortBoardRecord, dma), SLOT(dma)),
    num(REC(ComPortBoardRecord, memoryAddress), SLOT(memoryAddress)),
    num(REC(ComPortBoardRecord, channelFirst), SLOT(channelFirst)),
    num(REC(ComPortBoardRecord, channelLast), SLOT(channelLast)),
    num(REC(ComPortBoardRecord, boardId), SLOT(boardId)),
    num(REC(ComPortBoardRecord, slotNo), SLOT(slotNo)),
    num(REC(ComPortBoardRecord, portOption), SLOT(portOption)),
    text(REC(ComPortBoardRecord, hardwareKey), SLOT(hardwareKey), kObjectNameBytes),
    text(REC(ComPortBoardRecord, objectNames), SLOT(objectNames), kObjectNameBytes, 8),
    num(REC(ComPortBoardRecord, forceFifoEnable), SLOT(forceFifoEnable)),
    num(REC(ComPortBoardRecord, rxFifo), SLOT(rxFifo)),
    num(REC(ComPortBoardRecord, txFifo), SLOT(txFifo)),
};

#undef REC
#undef SLOT

// Holds one row per kind; FieldMapOf takes the first row whose kind matches.
struct KindMapRow {
  Kind kind;
  KindFieldMap map;
};

// Only the analog and digital rows carry group links; the other rows leave both null.
constexpr KindMapRow kMaps[] = {
    {Kind::Serial, {kSerial, nullptr, nullptr}},
    {Kind::Analog, {kAnalog, &kAnalogInterrupt, &kAnalogGroupName}},
    {Kind::Digital, {kDigital, &kDigitalInterrupts, &kDigitalGroupName}},
    {Kind::Gpib, {kGpib, nullptr, nullptr}},
    {Kind::Counter, {kCounter, nullptr, nullptr}},
    {Kind::Stepper, {kStepper, nullptr, nullptr}},
    {Kind::ComPort, {kComPort, nullptr, nullptr}},
    // The module series has the counter's record.
    {Kind::Module, {kCounter, nullptr, nullptr}},
};

// Copies at most bytes-1 characters and always writes a NUL, so bytes must be at least 1; a
// 16-byte field whose source has no terminator receives 15 characters.
void copyText(char* to, std::size_t bytes, const char* from) {
  const std::size_t length = strnlen(from, bytes - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// A number takes one memcpy of link.bytes, while a text goes element by element, the i-th element
// starting i*bytes into both sides.
void copyField(const FieldLink& link, unsigned char* to, const unsigned char* from) {
  if (!link.text) {
    std::memcpy(to, from, link.bytes);
    return;
  }
  for (std::size_t i = 0; i < link.count; ++i) {
    copyText(reinterpret_cast<char*>(to + i * link.bytes), link.bytes,
             reinterpret_cast<const char*>(from + i * link.bytes));
  }
}

}  // namespace

// Returns null for kinds without a row, such as the WDM analog kind.
const KindFieldMap* FieldMapOf(int32_t kind) {
  for (const KindMapRow& row : kMaps) {
    if (IsKind(kind, row.kind)) return &row.map;
  }
  return nullptr;
}

// The same link serves both directions; only the roles of record and slot swap.
void CopyToSlot(const FieldLink& link, const unsigned char* record, unsigned char* slot) {
  copyField(link, slot + link.slot, record + link.record);
}

void CopyToRecord(const FieldLink& link, const unsigned char* slot, unsigned char* record) {
  copyField(link, record + link.record, slot + link.slot);
}

}  // namespace tarnix

// A stand-in for ZEL-Driver.sys, for Wine only. It reads the requests by byte offset and shares no
// record with the library, so that a wrong layout on either side shows.

// MinGW-w64 defines these two both as intrinsics and in its kernel header, which C++ refuses.
#define __INTRINSIC_DEFINED_InterlockedBitTestAndSet
#define __INTRINSIC_DEFINED_InterlockedBitTestAndReset
#include <ntddk.h>

#include "Hardware.h"

namespace {

// In a record's processor field this means that no processor is chosen: AnswerCpuid then runs
// wherever it is, and AnswerExtendedRead accepts no other value.
constexpr ULONG kAnyProcessor = 0x7F4;

// The result points at the text and copies nothing, so the text must outlive it, as the literals
// here do.
UNICODE_STRING Name(const wchar_t* text) {
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, text);
  return name;
}

UNICODE_STRING LinkName() { return Name(L"\\DosDevices\\ZEL-Driver"); }

// Works at any alignment, which the count at offset 25 of an extended read needs. The top byte is
// widened first, because a byte of 0x80 or more shifted by 24 would reach an int's sign bit.
ULONG Load(const UCHAR* at) { return at[0] | at[1] << 8 | at[2] << 16 | ULONG{at[3]} << 24; }

void Store(UCHAR* at, ULONG value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<UCHAR>(value >> 8 * i);
}

// Reserved bytes must be zero.
bool IsZero(const UCHAR* at, ULONG count) {
  for (ULONG i = 0; i < count; ++i) {
    if (at[i] != 0) return false;
  }
  return true;
}

// The NPU is the only function; an absent one reads as all ones.
ULONG ConfigDword(ULONG device, ULONG offset) {
  using namespace standin;
  if (device != kNpuAddress) return 0xFFFFFFFF;
  switch (offset) {
    case 0x00:
      return kNpuDeviceId << 16 | kNpuVendorId;
    case 0x08:
      return 0x12000004;  // a processing accelerator, revision 4
    case 0x0C:
      return 0x00800000;  // a general device with several functions
    case 0x2C:
      return kNpuSubsystemId << 16 | kNpuSubsystemVendorId;
    default:
      // The product wraps at 32 bits. As the factor is odd, two different offsets never get the
      // same filler.
      return offset * 0x9E3779B1;  // varied filler, so that a wrong offset shows
  }
}

NTSTATUS AnswerCpuid(UCHAR* record, ULONG length) {
  if (length != 56) return STATUS_INVALID_BUFFER_SIZE;
  if (!IsZero(record, 4) || !IsZero(record + 8, 8) || !IsZero(record + 36, 20))
    return STATUS_INVALID_PARAMETER;
  const ULONG processor = Load(record + 4);
  const bool pinned = processor != kAnyProcessor;
  // Keeps the shift that builds the affinity mask within its 64 bits.
  if (pinned && processor >= 64) return STATUS_INVALID_PARAMETER;

  int registers[4];
  // CPUID describes the processor that executes it, so the thread moves there for that one
  // instruction.
  if (pinned) KeSetSystemAffinityThread(KAFFINITY{1} << processor);
  __cpuidex(registers, Load(record + 20), Load(record + 28));
  if (pinned) KeRevertToUserAffinityThread();
  // The results replace the inputs: bytes 20 to 35 held the leaf and subleaf, which have been read
  // by now.
  for (int i = 0; i < 4; ++i) Store(record + 20 + 4 * i, registers[i]);
  return STATUS_SUCCESS;
}

NTSTATUS AnswerClassicRead(UCHAR* record, ULONG length) {
  if (length != 20) return STATUS_INVALID_BUFFER_SIZE;
  if (!IsZero(record, 4)) return STATUS_INVALID_PARAMETER;
  const ULONG offset = Load(record + 8);
  // A read is one aligned dword, so 252 is the last offset that passes.
  if (offset % 4 != 0 || offset >= 256 || Load(record + 12) != 4) return STATUS_INVALID_PARAMETER;
  Store(record + 16, ConfigDword(Load(record + 4), offset));
  return STATUS_SUCCESS;
}

NTSTATUS AnswerExtendedRead(UCHAR* record, ULONG length) {
  // The length is tested first: a shorter record has no whole count field at 25, and length - 29
  // would wrap.
  if (length < 29 || length - 29 != Load(record + 25)) return STATUS_INVALID_BUFFER_SIZE;
  if (!IsZero(record, 4) || !IsZero(record + 24, 1)) return STATUS_INVALID_PARAMETER;
  const ULONGLONG base = Load(record + 12) | ULONGLONG{Load(record + 16)} << 32;
  const ULONG first = Load(record + 20);
  const ULONG count = length - 29;
  // The sum is taken in 64 bits so that a huge start cannot wrap below the limit. From 4092, 4
  // bytes pass and 5 do not.
  if (Load(record + 4) != kAnyProcessor || base != standin::kConfigWindowBase ||
      ULONGLONG{first} + count > 4096) {
    return STATUS_INVALID_PARAMETER;
  }
  // Each byte is cut out of its aligned dword, so any start and count work. Offset 0x2E reads the
  // dword at 0x2C, 0x00031E4D, and shifts it by 16, which gives 0x03.
  for (ULONG i = 0; i < count; ++i) {
    const ULONG offset = first + i;
    record[29 + i] =
        static_cast<UCHAR>(ConfigDword(Load(record + 8), offset & ~3u) >> offset % 4 * 8);
  }
  return STATUS_SUCCESS;
}

// The low two bits of each code are zero, which means buffered transfer: input and output share
// one system buffer, so the handlers change the record in place.
NTSTATUS Answer(ULONG code, UCHAR* record, ULONG length) {
  switch (code) {
    case 0x80240000:
      return AnswerCpuid(record, length);
    case 0x80240048:
    case 0x802400F4:
      return AnswerClassicRead(record, length);
    case 0x8024019C:
      return AnswerExtendedRead(record, length);
    default:
      return STATUS_INVALID_DEVICE_REQUEST;
  }
}

// Information is the number of bytes copied back to the caller, so a failure returns none. The
// status comes from the parameter, because the request may be gone once it is completed.
NTSTATUS Complete(IRP* irp, NTSTATUS status, ULONG length) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = NT_SUCCESS(status) ? length : 0;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

NTSTATUS NTAPI OnOpenOrClose(DEVICE_OBJECT*, IRP* irp) { return Complete(irp, STATUS_SUCCESS, 0); }

NTSTATUS NTAPI OnRequest(DEVICE_OBJECT*, IRP* irp) {
  const auto& request = IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl;
  const ULONG length = request.InputBufferLength;
  if (length != request.OutputBufferLength) return Complete(irp, STATUS_INVALID_BUFFER_SIZE, 0);
  auto* record = static_cast<UCHAR*>(irp->AssociatedIrp.SystemBuffer);
  return Complete(irp, Answer(request.IoControlCode, record, length), length);
}

void NTAPI OnUnload(DRIVER_OBJECT* driver) {
  UNICODE_STRING link = LinkName();
  IoDeleteSymbolicLink(&link);
  IoDeleteDevice(driver->DeviceObject);
}

}  // namespace

extern "C" NTSTATUS NTAPI DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING*) {
  UNICODE_STRING name = Name(L"\\Device\\ZEL-Driver");
  UNICODE_STRING link = LinkName();
  DEVICE_OBJECT* device = nullptr;
  // The device type 0x8024 is also the upper half of the control codes in Answer.
  NTSTATUS status = IoCreateDevice(driver, 0, &name, 0x8024, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  status = IoCreateSymbolicLink(&link, &name);
  if (!NT_SUCCESS(status)) {
    // The unload routine does not run when DriverEntry fails, so the device has to be deleted
    // here.
    IoDeleteDevice(device);
    return status;
  }
  driver->MajorFunction[IRP_MJ_CREATE] = OnOpenOrClose;
  driver->MajorFunction[IRP_MJ_CLOSE] = OnOpenOrClose;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = OnRequest;
  driver->DriverUnload = OnUnload;
  return STATUS_SUCCESS;
}

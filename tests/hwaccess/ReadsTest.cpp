#include <gmock/gmock.h>
#include <intrin.h>

#include "DriverRequests.h"
#include "FailingCall.h"
#include "Firmware.h"
#include "ServiceProbe.h"

namespace {

using namespace testing;
using namespace standin;
using Bytes = std::vector<std::uint8_t>;

class Reads : public Test {
 protected:
  void SetUp() override { ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS); }
  void TearDown() override { HWAPITerminate(); }

  // Reads into a buffer with a guard byte behind it.
  Bytes Read(std::uint32_t offset, std::uint32_t size, int status = RET_SUCCESS,
             std::uint32_t device = kNpuAddress) {
    requests.clear();
    const auto buffer = PCIBuffer_t::Create(size + 1);
    buffer->size = size;
    buffer->Bytes()[size] = 0xA5;
    EXPECT_EQ(PCIExRead(device, offset, buffer.get()), status) << offset << "+" << size;
    EXPECT_EQ(buffer->Bytes()[size], 0xA5);
    return Bytes(buffer->Bytes(), buffer->Bytes() + size);
  }

  const ServiceProbe service;
  Firmware firmware{kThisProgram};
  std::vector<DWORD> requests;
  const ImportRedirect recorder = REDIRECT_IMPORT(
      kThisProgram, DeviceIoControl, [this](auto real, HANDLE device, DWORD code, auto... rest) {
        requests.push_back(code);
        return real(device, code, rest...);
      });
};

TEST_F(Reads, CpuidIsTheProcessorsOwn) {
  int expected[4];
  __cpuid(expected, 1);
  EXPECT_EQ(HyperVEnabled, expected[2] < 0);

  __cpuid(expected, 0);
  const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  // Every processor gives the same answer, so only the request shows which one was asked.
  std::uint32_t asked = 0;
  const auto watch =
      REDIRECT_IMPORT(kThisProgram, DeviceIoControl,
                      [&](auto real, HANDLE device, DWORD code, void* record, auto... rest) {
                        asked = static_cast<std::uint32_t*>(record)[1];
                        return real(device, code, record, rest...);
                      });
  for (const std::uint32_t processor : {0, 0x7F4}) {
    CPUIDRegs_t regs{7, 0, 0, 0, 0};
    EXPECT_EQ(ReadCPUID(processor, &regs), RET_SUCCESS);
    EXPECT_EQ(asked, processor);
    EXPECT_THAT(regs, FieldsAre(7, expected[0], expected[1], expected[2], expected[3]));
    EXPECT_EQ(ReadCPUID(count, &regs), RET_INVALID_PARAM);
  }
  EXPECT_EQ(ReadCPUID(0, nullptr), RET_NULL_POINTER);
}

TEST_F(Reads, ClassicAndExtendedReadsGiveTheSameBytes) {
  const Bytes space = Read(0, 256);
  EXPECT_THAT(requests, ElementsAre(0x8024019C));
  EXPECT_EQ(space[0] | space[1] << 8, kNpuVendorId);
  EXPECT_EQ(Read(249, 20).front(), space[249]);

  const std::tuple<int, int, int> offsetSizeRequests[] = {{0, 255, 64}, {2, 3, 2},   {5, 2, 1},
                                                          {7, 10, 4},   {254, 1, 1}, {9, 0, 0}};
  for (const bool hypervisor : {false, true}) {
    HyperVEnabled = hypervisor;
    for (const auto& [offset, size, count] : offsetSizeRequests) {
      EXPECT_EQ(Read(offset, size), Bytes(&space[offset], &space[offset + size]));
      EXPECT_EQ(requests, std::vector<DWORD>(count, hypervisor ? 0x802400F4 : 0x80240048));
    }
  }
}

TEST_F(Reads, OutOfRangeAndFailedReadsGetTheirStatus) {
  Read(4000, 96);
  Read(4000, 97, RET_INVALID_PARAM);
  Read(0xFFFF, 0, RET_INVALID_PARAM);
  Read(0xFFFFFFFF, 2, RET_INVALID_PARAM);
  Read(0, 4, RET_INVALID_PARAM, 0x1'0B00);
  EXPECT_THAT(requests, IsEmpty());
  EXPECT_EQ(PCIExRead(0, 0, nullptr), RET_NULL_POINTER);

  firmware.mcfg = BuildMcfg({{kConfigWindowBase + 1, 0, 0, 0xFF}});
  Read(0, 256, 0);
  const auto fault = FAIL_NTH_CALL(2, DeviceIoControl, FALSE, ERROR_GEN_FAILURE);
  Read(0, 8, 0);
}

TEST_F(Reads, TheStandInDriverRefusesAnUnknownCodeAWrongLengthOrAReservedByte) {
  std::uint8_t record[64] = {};
  DWORD returned = 0;
  EXPECT_TRUE(SendRequest(kRequestCPUID, record, 56, returned));
  EXPECT_FALSE(SendRequest(kRequestCPUID, record, 60, returned));
  EXPECT_FALSE(SendRequest(kRequestCPUID + 4, record, 56, returned));
  record[55] = 1;
  EXPECT_FALSE(SendRequest(kRequestCPUID, record, 56, returned));
}

TEST(Acpi, ATableIsReadOnlyWhole) {
  const Firmware firmware(kThisProgram);
  const auto read = [](const char* name, std::uint32_t capacity) {
    std::uint32_t size = 0;
    const auto buffer = capacity ? ACPITableBuffer_t::Create(capacity) : nullptr;
    const ReturnStatus_t status = GetACPITableEx(name, buffer.get(), &size);
    return std::pair(status, size);
  };
  EXPECT_THAT(read("MCFG", 0), Pair(1, 60));
  EXPECT_THAT(read("MCFG", 59), Pair(2, 60));
  EXPECT_THAT(read("MCFG", 99), Pair(1, 60));
  EXPECT_THAT(read("MCF", 99), Pair(2, 0));
  EXPECT_THAT(read("MCFGX", 99), Pair(2, 0));
  EXPECT_THAT(read("APIC", 0), Pair(5, 0));
  EXPECT_THAT(read(nullptr, 99), Pair(4, 0));

  for (const auto& [secondAnswer, status] : {std::pair(0u, 5), {61u, 2}}) {
    const auto changed = FAIL_NTH_CALL(2, GetSystemFirmwareTable, secondAnswer, 0);
    EXPECT_THAT(read("MCFG", 99), Pair(status, secondAnswer));
  }
}

TEST(Acpi, ASegmentIsFoundOnlyAmongTheBytesThatWereRead) {
  Firmware firmware(kThisProgram);
  const auto lookUp = [](std::uint32_t device) {
    std::uint64_t base = 0;
    const ReturnStatus_t status = OSGetPCIExCfgBaseAddr(&base, device);
    return std::pair(status, base);
  };
  std::vector<PciSegment> segments;
  for (std::uint16_t i = 0; i < 257; ++i) segments.push_back({0x1000u + i, i, 2, 4});
  firmware.mcfg = BuildMcfg(segments);
  EXPECT_THAT(lookUp(0x00FF'0B02), Pair(1, 0x10FF));
  EXPECT_THAT(lookUp(0x0001'0B09), Pair(1, 0x1001));
  EXPECT_THAT(lookUp(0x0001'0B01), Pair(2, 0x1001));
  EXPECT_THAT(lookUp(0x0100'0B02), Pair(2, 0));

  // The length still claims 257 entries.
  for (const auto& [size, status] : {std::pair(76, 1), {75, 2}, {59, 5}, {6, 5}, {0, 5}}) {
    firmware.mcfg.resize(size);
    EXPECT_EQ(lookUp(0x0001'0B02).first, status) << size;
  }
  firmware.mcfg = BuildMcfg({{0x1000, 0, 0, 0}});
  firmware.mcfg[4] = 20;
  EXPECT_EQ(lookUp(0).first, 5);
}

}  // namespace

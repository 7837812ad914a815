// The shipped DLL, through its exports alone.
#include <process.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "LoadedModule.h"
#include "Machine.h"
#include "ProcessUsage.h"
#include "ScratchDirectory.h"
#include "ServiceProbe.h"
#include "TestHost.h"

namespace {

using namespace testing;
using namespace standin;
using namespace Yzo;
using Json = nlohmann::json;

bool IsLoaded() { return GetModuleHandleA("VantryProvider.dll"); }

std::size_t FreeThreadLocalSlots() {
  std::vector<DWORD> slots;
  for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) slots.push_back(slot);
  for (const DWORD slot : slots) TlsFree(slot);
  return slots.size();
}

// The text of a buffer form, fetched in the two calls that a host makes.
template <class Call>
std::string ThroughBuffer(Call call) {
  std::string text(1, '\0');
  std::uint32_t size = 0;
  EXPECT_EQ(call(text.data(), &size), kBufferTooSmall);
  text.resize(size += 100);  // live figures may grow between the calls
  EXPECT_EQ(call(text.data(), &size), kCopied);
  return text.substr(0, size - 1);
}

class Module : public Test {
 protected:
  ~Module() override {
    if (machine) {
      EXPECT_EQ(machine->OpenResources(), 0u);
    }
    machine.reset();
    module.reset();
    EXPECT_FALSE(IsLoaded());
  }

  ProviderRef Create(const std::string& name, const std::string& config = "{}") {
    return HoldNew(module->Api().CreateInstance(&host, "Olvex.Yzo." + name, config));
  }

  template <class T>
  const T* At(DWORD offset) const {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(module->Handle()) + offset);
  }

  const ServiceProbe service;
  TestHost host;
  std::optional<LoadedModule> module{std::in_place};
  std::optional<Machine> machine{module->Handle()};
};

TEST_F(Module, ExportsSixFunctionsAndImportsOnlyWindowsOwnLibraries) {
  const auto* directories =
      At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew)->OptionalHeader.DataDirectory;
  const auto* exports =
      At<IMAGE_EXPORT_DIRECTORY>(directories[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress);
  std::vector<std::string> names;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.push_back(At<char>(At<DWORD>(exports->AddressOfNames)[i]));
  EXPECT_THAT(names, ElementsAre("GetDllBuildType", "GetDllProperties", "GetDllVersion",
                                 "ProviderApiCreate", "ProviderApiDestroy", "ProviderApiRevision"));

  for (auto* dll =
           At<IMAGE_IMPORT_DESCRIPTOR>(directories[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
       dll->Name; ++dll) {
    std::string name = At<char>(dll->Name);
    CharLowerA(name.data());
    EXPECT_THAT(name, AnyOf("advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                            "oleaut32.dll", "pdh.dll", "version.dll"));
  }

  EXPECT_EQ(module->Export<decltype(GetDllBuildType)>("GetDllBuildType")(), 0x400u);
  EXPECT_EQ(module->Export<decltype(GetDllVersion)>("GetDllVersion")(),
            2ull << 48 | 2ull << 32 | 10204 << 16 | 7);
  EXPECT_EQ(module->Export<decltype(ProviderApiRevision)>("ProviderApiRevision")(),
            Json::parse(module->Manifest())["schema_revision"]);
}

TEST_F(Module, AllFourProvidersAnswerInBothFormsAndRaiseEvents) {
  const struct {
    const char* name;
    const char* event;
    const char* pointer;
    Matcher<Json> figure;
  } cases[] = {
      {"SysPerf", "ThreadCount", "", Gt(Json(1))},
      {"IGfxPerf", "IGFX", "/0/3DEngineUsage", Json(18)},
      {"DGfxPerf", "DGFX", "/1/SharedGPU", Json(0.5)},
      {"NPUPerf", "NPU", "/0/ComputeEngineUtilization", Json(35)},
  };
  const Json properties =
      Json::parse(module->Export<decltype(GetDllProperties)>("GetDllProperties")());
  EXPECT_EQ(properties["body"]["filename"], "VantryProvider.dll");
  EXPECT_EQ(properties["body"]["product_vendor"], "Olvex Corp");
  EXPECT_EQ(properties["body"]["product_version"], "01.02.1003");

  std::vector<ProviderRef> providers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IProviderMarshaled& provider = *providers.emplace_back(Create(c.name));
    const Json::json_pointer figure(c.pointer);
    EXPECT_THAT(Json::parse(provider.GetValue(c.event)).at(figure), c.figure);
    EXPECT_THAT(Json::parse(ThroughBuffer([&](auto... out) {
                  return provider.GetValueToBuffer(c.event, out...);
                })).at(figure),
                c.figure);

    EXPECT_TRUE(Json::parse(provider.GetSchema("", EVENT))["properties"].contains(c.event));
    EXPECT_EQ(
        ThroughBuffer([&](auto... out) { return provider.GetSchemaToBuffer("", EVENT, out...); }),
        provider.GetSchema("", EVENT));
    EXPECT_THAT(provider.GetChildren(""), HasSubstr(c.event));
    EXPECT_EQ(ThroughBuffer([&](auto... out) { return provider.GetChildrenToBuffer("", out...); }),
              provider.GetChildren(""));
    EXPECT_EQ(provider.GetModuleProperties(""), properties.dump(4));
    EXPECT_EQ(ThroughBuffer(
                  [&](auto... out) { return provider.GetModulePropertiesToBuffer("", out...); }),
              properties.dump(4));

    const std::size_t earlier = host.samples.Size();
    Subscribe(provider, c.event, 60'000);
    ASSERT_TRUE(host.samples.WaitFor(earlier + 1));
    EXPECT_THAT(
        Json::parse(host.samples.Entries().back()).at(c.event).at("CurrentValue").at(figure),
        c.figure);
  }
  EXPECT_EQ(host.notices.Size(), 4u);
  EXPECT_EQ(service.State(), SERVICE_RUNNING);
  providers.clear();
  EXPECT_TRUE(service.IsGone());
}

TEST_F(Module, ExceptionsCrossTheBoundaryInBothDirectionsByClass) {
  const ProviderRef system = Create("SysPerf");
  EXPECT_THAT([&] { Create("Nothing"); },
              Fails<FrameworkException>(100, EndsWith("Olvex.Yzo.Nothing")));
  EXPECT_THAT([&] { system->GetValue("Nothing"); }, Fails<InvalidArgumentException>(400, _));
  EXPECT_THAT([&] { system->SetValue("Uptime", true); }, Fails<JsonException>(600, _));
  EXPECT_THAT([&] { system->SetValue("Uptime", 1.0); }, Fails<ProviderException>(50000, _));
  EXPECT_THROW(system->ExecuteCommand("", "{}"), Json::parse_error);

  host.onCreateNode = [](const std::string&) { throw LimitExceededException("full", 8); };
  EXPECT_THAT([&] { Create("NPUPerf", R"({"children":[{"name":"a","class":"b"}]})"); },
              Fails<LimitExceededException>(8, "full"));
}

TEST_F(Module, AnEventForWhichThereIsNoThreadIsRefused) {
  const ProviderRef system = Create("SysPerf");
  {
    const auto noThread =
        REDIRECT_IMPORT(module->Handle(), _beginthreadex, [](auto...) { return 0; });
    EXPECT_THROW(Subscribe(*system, "Uptime", 1000), std::system_error);
  }
  Subscribe(*system, "Uptime", 1000);
  EXPECT_TRUE(host.samples.WaitFor(1));
}

TEST_F(Module, WithoutTheDriverTheSystemProviderGivesNullsAndTheOthersFail) {
  const std::filesystem::path driver = ServiceProbe::kDefaultPath,
                              hidden = driver.parent_path() / "hidden.sys";
  std::filesystem::rename(driver, hidden);
  const ProviderRef system = Create("SysPerf");
  std::filesystem::rename(hidden, driver);

  EXPECT_THAT(Json::parse(system->GetValue("")).flatten(), Each(Json()));
  for (const char* name : {"IGfxPerf", "DGfxPerf", "NPUPerf"}) {
    EXPECT_THAT([&] { Create(name)->GetValue(""); },
                Fails<YzoException>(1, "\n VantryProvider Initialise exception...\n"));
  }
}

TEST_F(Module, ADebugConfMakesBothLibrariesWriteTheirTraces) {
  const ScratchDirectory directory;
  WriteText("debug.conf",
            "Global:TraceType<Al>\nGlobal:OutputType<Fi>\nGlobal:TraceFormatType<FnTd>\n"
            "ZELLIB:FileName<driver.log>\nTallyReaderKit:FileName<counters.log>\n");
  Create("SysPerf")->GetValue("");
  EXPECT_THAT(ReadText("driver.log"),
              AllOf(StartsWith("\n -->  Fn:HWAPIInitialize HWAPIInitialize\n"),
                    HasSubstr("\n <--  Fn:HWAPIInitialize HWAPIInitialize Success\n"),
                    EndsWith("\n <--  Fn:HWAPITerminate HWAPITerminate")));
  EXPECT_THAT(
      ReadText("counters.log"),
      AllOf(
          HasSubstr("GetPerfCounterData with Category , Counter and Instance"),
          EndsWith("\n <--  Fn:PerformanceCounter::UnInitPerfCounterlib \n return status : 0x1")));
}

TEST_F(Module, UnloadsOnlyAfterASamplerThatReleasedItsOwnProviderHasEnded) {
  machine.reset();
  IProvider* system = Create("SysPerf").release();
  Journal steps;
  host.onSample = [&](const std::string&) {
    ASSERT_TRUE(steps.WaitFor(1));
    steps.Add(std::to_string(system->Release()));
    ASSERT_TRUE(steps.WaitFor(3));
  };
  Subscribe(*system, "Uptime", 1000);
  steps.Add("subscribed");
  ASSERT_TRUE(steps.WaitFor(2));
  EXPECT_TRUE(service.IsGone());

  module.reset();
  EXPECT_TRUE(IsLoaded());
  steps.Add("unloaded");
  EXPECT_TRUE(Eventually([] { return !IsLoaded(); }));
}

TEST_F(Module, ReloadingLosesNoThreadLocalSlotAndLittleMemory) {
  const auto useAndUnload = [&] {
    EXPECT_THROW(Create("SysPerf")->GetValue("Nothing"), InvalidArgumentException);
    module.reset();
    EXPECT_FALSE(IsLoaded());
  };
  machine.reset();
  useAndUnload();

  constexpr int kLoads = 5;
  const std::size_t slots = FreeThreadLocalSlots();
  const double heapKiB = LiveHeapKiB();
  for (int load = 0; load < kLoads; ++load) {
    module.emplace();
    useAndUnload();
  }
  EXPECT_EQ(FreeThreadLocalSlots(), slots);
  EXPECT_LT((LiveHeapKiB() - heapKiB) / kLoads, 4);
}

TEST_F(Module, TheLiveBusyTimeAgreesWithLinux) {
  const auto idleAndAllTicks = [] {
    std::ifstream stat("Z:\\proc\\stat");
    std::string label;
    double user, nice, system, idle, ioWait, irq, softIrq, steal;
    EXPECT_TRUE(stat >> label >> user >> nice >> system >> idle >> ioWait >> irq >> softIrq >>
                steal);
    return std::pair(idle + ioWait, user + nice + system + idle + ioWait + irq + softIrq + steal);
  };
  const auto spin = [](std::stop_token stop) {
    while (!stop.stop_requested()) {
    }
  };
  const ProviderRef system = Create("SysPerf");
  const std::jthread load[] = {std::jthread(spin), std::jthread(spin)};

  EXPECT_EQ(system->GetValue("TotalBusyTime"), "null");
  const auto [idleBefore, allBefore] = idleAndAllTicks();
  Sleep(3000);
  const double busy = Json::parse(system->GetValue("TotalBusyTime"));
  const auto [idleAfter, allAfter] = idleAndAllTicks();
  EXPECT_NEAR(busy, 100 - 100 * (idleAfter - idleBefore) / (allAfter - allBefore), 5);
}

}  // namespace

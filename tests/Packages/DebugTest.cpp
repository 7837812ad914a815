#include <gmock/gmock.h>

#include <random>

#include "DebugConf.h"
#include "DebugHandles.h"
#include "OsLayer.h"
#include "ScratchDirectory.h"
#include "TraceRecorder.h"

namespace {

using namespace testing;

struct HandleCloser {
  void operator()(DebugHandle_t* handle) const {
    EXPECT_EQ(UnInitDebugHandle(handle), RET_SUCCESS);
  }
};
using Handle = std::unique_ptr<DebugHandle_t, HandleCloser>;

Handle Open(const std::string& package, ReturnStatus_t expected = RET_SUCCESS) {
  DebugHandle_t* handle = nullptr;
  EXPECT_EQ(InitDebugHandle(package.c_str(), &handle), expected);
  return Handle(handle);
}

int RecordLine(const char* format, const char* prefix, const char* message) {
  char line[400];
  os_snprintf(line, sizeof line, format, prefix, message);
  TraceRecorder::Record(0, line, 0);
  return 0;
}

class Debug : public Test {
  ScratchDirectory directory;
};

TEST_F(Debug, LinesCarryTheConfiguredPrefixAndAreCutToSize) {
  const Handle handle = Open("P");
  SetConsoleOutputFn(handle.get(), RecordLine);
  const auto line = [&](std::uint32_t level, const std::string& function = "F",
                        const std::string& text = "m") {
    EXPECT_EQ(
        DebugTrace(handle.get(), "file", function.c_str(), 1234567, level, "%s", text.c_str()),
        RET_SUCCESS);
    return TraceRecorder::Take();
  };
  EXPECT_THAT(line(TRACE_ALL), IsEmpty());

  SetTraceType(handle.get(), TRACE_ALL, true);
  EXPECT_THAT(line(TRACE_ENTRY), ElementsAre(MatchesRegex("\n -->  Fn:F Ln:123456 TS:\\w+ m")));
  SetTraceFormatType(handle.get(), FORMAT_TIME | FORMAT_LINE, false);
  EXPECT_THAT(line(TRACE_ALL), ElementsAre("\n Info  PARAM  WARN  **ERROR**  -->  <--  Fn:F m"));
  SetTraceType(handle.get(), TRACE_EXIT, false);
  EXPECT_THAT(line(TRACE_ERROR | TRACE_EXIT), ElementsAre("\n **ERROR**  Fn:F m"));
  EXPECT_THAT(line(TRACE_EXIT), IsEmpty());
  SetTraceFormatType(handle.get(), FORMAT_TAGS, false);
  EXPECT_THAT(line(TRACE_INFO, std::string(200, 'f'), std::string(300, 'm')),
              ElementsAre("\n Fn:" + std::string(94, 'f') + " " + std::string(255, 'm')));

  SetCustomOutputFn(handle.get(), RecordLine);
  SetOutputType(handle.get(), OUTPUT_CUSTOM, true);
  EXPECT_THAT(line(TRACE_INFO), SizeIs(2));
  SetOutputType(handle.get(), OUTPUT_CONSOLE, false);
  EXPECT_THAT(line(TRACE_INFO), IsEmpty());

  SetDebugCallback(handle.get(), TraceRecorder::Record);
  SetDebugCallbackMask(handle.get(), TRACE_EXIT);
  EXPECT_THAT(line(TRACE_EXIT), ElementsAre("m"));
  EXPECT_THAT(line(TRACE_INFO), IsEmpty());
  EXPECT_EQ(DebugTrace(nullptr, "", "", 0, TRACE_ALL, "m"), RET_NULL_POINTER);
}

TEST_F(Debug, TheDefaultSinkIsStandardOutput) {
  WriteText("debug.conf", "P:TraceType<In>\nP:TraceFormatType<Fn>");
  const Handle handle = Open("P");
  internal::CaptureStdout();
  DebugTrace(handle.get(), "", "F", 0, TRACE_INFO, "%s", "100%d");
  EXPECT_EQ(internal::GetCapturedStdout(), "\n Fn:F 100%d");
}

TEST_F(Debug, AHexDumpHasAHeaderAndARowPerEightBytes) {
  const Handle handle = Open("P");
  SetDebugCallback(handle.get(), TraceRecorder::Record);
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 0xFF, 8, 9, 10};
  EXPECT_EQ(DebugHexDump(handle.get(), TRACE_INFO, bytes.data(), bytes.size(), "", "", 0),
            RET_SUCCESS);

  char lastRow[80];
  os_snprintf(lastRow, sizeof lastRow, " Pos  0x%016llx:  0x08 0x09 0x0a      ", &bytes[8]);
  EXPECT_THAT(
      TraceRecorder::Take(),
      ElementsAre(std::string(29, ' ') + std::string(20, '-') + "Values" + std::string(18, '-'),
                  EndsWith(":  0x00 0x01 0x02 0x03 0x04 0x05 0x06 0xff "), lastRow));
  EXPECT_EQ(DebugHexDump(handle.get(), TRACE_INFO, nullptr, 0, "", "", 0), RET_NULL_POINTER);
  EXPECT_EQ(DebugHexDump(TraceRecorder::Handle(), TRACE_INFO, bytes.data(), 0, "", "", 0),
            RET_INVALID_PARAM);
}

TEST_F(Debug, HandlesAreSharedByNameAndLimitedInNumber) {
  EXPECT_EQ(UnInitDebugHandle(TraceRecorder::Handle()), RET_FAILURE);
  std::vector<Handle> handles;
  for (int i = 0; i < 255; ++i)
    handles.push_back(Open("A rather long package name " + std::to_string(i)));
  EXPECT_EQ(Open("One too many", RET_NO_MEMORY), nullptr);
  EXPECT_EQ(Open("A rather long package name 254"), handles.back());
  EXPECT_TRUE(IsDebugHandleValid(handles.back().get()));
  EXPECT_EQ(UnInitDebugHandle(TraceRecorder::Handle()), RET_FAILURE);

  handles.back()->refCount = 65535;
  EXPECT_EQ(Open(handles.back()->packageName, RET_NO_MEMORY), nullptr);
  handles.back()->refCount = 1;

  LibVersion_t version;
  EXPECT_EQ(GetDebugLibVersion(&version), RET_SUCCESS);
  EXPECT_STREQ(version.revision, "1037");
}

TEST_F(Debug, SettersRespectTheLockExceptThoseOfTheFlags) {
  const Handle open = Open("Open"), locked = Open("Locked");
  EXPECT_EQ(SetDebugFlagsType(locked.get(), DEBUG_LOCK, true), RET_SUCCESS);
  EXPECT_EQ(SetTraceType(locked.get(), TRACE_ALL, true), RET_INVALID_PARAM);
  EXPECT_EQ(SetPackageLogFile(locked.get(), stdout), RET_INVALID_PARAM);
  EXPECT_EQ(SetFileOutputFn(locked.get(), nullptr), RET_NULL_POINTER);
  EXPECT_EQ(SetDebugCallback(TraceRecorder::Handle(), nullptr), RET_INVALID_PARAM);
  EXPECT_EQ(SetOutputType(open.get(), 8, true), RET_INVALID_PARAM);
  EXPECT_EQ(SetTraceTypeAll(64, true), RET_INVALID_PARAM);

  SetTraceTypeAll(65, true);
  SetOutputTypeAll(OUTPUT_FILE, true);
  SetTraceFormatTypeAll(FORMAT_TAGS, false);
  SetGlobalLogFile(stderr);
  SetSyncFlagAll(true);
  const auto settings = [](const Handle& h) {
    return std::tuple(h->traceType, h->outputType, h->traceFormat, h->globalLog, h->debugFlags);
  };
  EXPECT_THAT(settings(open), FieldsAre(65, 3, 7, stderr, 8 | 2));
  EXPECT_THAT(settings(locked), FieldsAre(0, 1, 15, nullptr, 8 | 4 | 2));

  EXPECT_EQ(SetDebugFlagsType(locked.get(), 16, false), RET_SUCCESS);
  EXPECT_EQ(SetDebugFlagsTypeAll(16, false), RET_INVALID_PARAM);
  SetDebugFlagsType(locked.get(), DEBUG_LOG | DEBUG_LOCK, false);
  EXPECT_EQ(locked->debugFlags, 4u | 2u);
  SetDebugFlagsTypeAll(DEBUG_LOG | DEBUG_LOCK, false);
  EXPECT_EQ(locked->debugFlags, 2u);
  EXPECT_EQ(open->debugFlags, 8u | 2u);
}

TEST_F(Debug, TheConfigurationIsReadAnewAfterEachLastClose) {
  const struct {
    std::string text;
    std::tuple<int, int, int, int> levelsSinksFormatFlags;
  } cases[] = {
      {"[PACKAGES]\n\n# P:TraceType<Al>\n[GLOBAL]\nQ:TraceType<Al>", {0, 1, 15, 8}},
      {" P :\tTraceType < En Ex Er > ignored\r\n", {49, 1, 15, 8}},
      {"P:TraceType<AlNoPaWaIn>\nP:OutputType<InFi>\nP:TraceFormatType<LnTd>", {14, 6, 10, 8}},
      {"P:TraceType<Al>\nP:TraceType<>\nP:SyncFlag<Y>", {0, 1, 15, 8}},
      {"Global:TraceType<Er>\nP:TraceType<Al>\nP:OutputType<Al>", {16, 7, 15, 8}},
      {"P:DebugFlagsType<SyTr>\nGlobal:SyncFlag<y>", {0, 1, 15, 1 | 16}},
      {"P:DebugFlagsType<LoLg>\nGlobal:SyncFlag<Y>", {0, 1, 15, 4 | 8 | 2}},
      {"#" + std::string(254, 'x') + "P:TraceType<In>", {2, 1, 15, 8}},
      {"P:TraceType<Al>\nQ:TraceType<En", {0, 1, 15, 8}},
  };
  for (const auto& c : cases) {
    WriteText("debug.conf", c.text);
    const Handle h = Open("P");
    EXPECT_EQ((std::tuple<int, int, int, int>(h->traceType, h->outputType, h->traceFormat,
                                              h->debugFlags)),
              c.levelsSinksFormatFlags)
        << c.text;
  }
}

TEST_F(Debug, AMalformedConfigurationEndsInAStatus) {
  const auto read = [](const std::string& text) {
    WriteText("debug.conf", text);
    const ReturnStatus_t status = ReadDebugConf();
    EXPECT_EQ(FreeDebugConfList(), RET_SUCCESS);
    return status;
  };
  for (const std::string& text : std::vector<std::string>{
           "[OTHER]", "P:TraceType", "P:TraceType<En", "P:TraceType<EnE>", "P:TraceType<en>",
           "P:TraceType<nI>", "P:Tracetype<En>", "P:OutputType<Er>", ":<>", "\xFF\x80\x01",
           std::string(1000, 'P') + ":TraceType<En>",
           "P:FileName<" + std::string(300, 'f') + ">"}) {
    EXPECT_EQ(read(text), RET_FAILURE) << text;
  }
  EXPECT_EQ(read("P:FileName<" + std::string(240, 'f') + ">"), RET_SUCCESS);

  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    std::string text =
        "P:TraceType<EnEx>\nGlobal:FileName<" + std::string(round, 'f') + ">\nQ:SyncFlag<Y>\n";
    for (int i = 0; i < 3; ++i) text[random() % text.size()] = static_cast<char>(random());
    EXPECT_THAT(read(text), AnyOf(RET_SUCCESS, RET_FAILURE));
  }
}

TEST_F(Debug, A65536thConfigurationEntryIsRefused) {
  // A name that is stored cut makes a new entry with each of its lines.
  const std::string package(64, 'P');
  std::string text;
  for (int i = 0; i < 65535; ++i) text += package + ":TraceType<En>\n";
  WriteText("debug.conf", text);
  EXPECT_EQ(ReadDebugConf(), RET_SUCCESS);
  EXPECT_EQ(AddDebugConfEntry(package.c_str(), "TraceType", "En"), RET_NO_MEMORY);
  EXPECT_EQ(FreeDebugConfList(), RET_SUCCESS);
}

TEST_F(Debug, LogsAreSharedEmptiedPerCycleAndAdmitNoSecondWriter) {
  WriteText("debug.conf",
            "Global:FileName<all.log>\nGlobal:TraceType<Al>\nGlobal:OutputType<Fi>\nGlobal:"
            "TraceFormatType<No>\n"
            "P:FileName<p.log>\nQ:FileName<q.log>\nQ:DebugFlagsType<Sy>\nTwin:FileName<p.log>\n");
  for (int cycle = 0; cycle < 2; ++cycle) {
    {
      const Handle p = Open("P"), q = Open("Q");
      EXPECT_EQ(Open("Twin", RET_FAILURE), nullptr);
      DebugTrace(p.get(), "", "", 0, TRACE_INFO, "one");
      DebugTrace(q.get(), "", "", 0, TRACE_INFO, "two");
    }
    EXPECT_EQ(ReadText("all.log"), "\n one\n two");
    EXPECT_EQ(ReadText("p.log"), "\n one");
    EXPECT_EQ(ReadText("q.log"), "");
  }
}

TEST_F(Debug, ALogIsFlushedAfterEachLineOnlyOnRequest) {
  const Handle handle = Open("P");
  const std::unique_ptr<std::FILE, decltype(&os_fclose)> log(std::fopen("own.log", "w"), os_fclose);
  SetPackageLogFile(handle.get(), log.get());
  handle->traceType = TRACE_ALL, handle->outputType = OUTPUT_FILE, handle->traceFormat = 0;
  DebugTrace(handle.get(), "", "", 0, TRACE_INFO, "one");
  EXPECT_EQ(ReadText("own.log"), "");
  SetDebugFlagsType(handle.get(), DEBUG_SYNC, true);
  DebugTrace(handle.get(), "", "", 0, TRACE_INFO, "two");
  EXPECT_EQ(ReadText("own.log"), "\n one\n two");
}

TEST_F(Debug, TheGlobalLogIsFlushedAfterEachLineOnlyWithItsSyncFlag) {
  for (const std::string flag : {"N", "Y"}) {
    WriteText("debug.conf",
              "Global:FileName<all.log>\nGlobal:TraceType<Al>\nGlobal:OutputType<Fi>\n"
              "Global:SyncFlag<" +
                  flag + ">");
    const Handle handle = Open("P");
    DebugTrace(handle.get(), "", "", 0, TRACE_INFO, "one");
    // An open log admits no reader, but its size shows.
    EXPECT_EQ(std::filesystem::file_size("all.log") > 0, flag == "Y") << flag;
  }
}

TEST_F(Debug, AFailedFirstOpenLeavesNothingBehind) {
  WriteText("debug.conf", "P:FileName<p.log>\nGlobal:FileName<no/such/folder>");
  EXPECT_EQ(Open("P", RET_FAILURE), nullptr);
  WriteText("debug.conf", "Q:FileName<p.log>");
  EXPECT_NE(Open("Q"), nullptr);
}

}  // namespace

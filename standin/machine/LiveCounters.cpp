// The system-wide counters, from Linux's files as Wine shows them on drive Z:.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "CounterService.h"

namespace standin {
namespace {

using Fields = std::vector<std::string>;

std::vector<Fields> ReadTable(const std::string& name) {
  std::vector<Fields> rows;
  std::ifstream file("Z:\\proc\\" + name);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    rows.emplace_back(std::istream_iterator<std::string>(words),
                      std::istream_iterator<std::string>());
  }
  return rows;
}

double Uptime() { return std::stod(ReadTable("uptime").at(0).at(0)); }

// The fourth field reads "runnable/all".
double Threads() {
  const std::string field = ReadTable("loadavg").at(0).at(3);
  return std::stod(field.substr(field.find('/') + 1));
}

double Processes() {
  return std::ranges::count_if(
      std::filesystem::directory_iterator("Z:\\proc"),
      [](const auto& entry) { return std::iswdigit(entry.path().filename().native()[0]); });
}

double CommittedPercent() {
  std::map<std::string, double> kilobytes;
  for (const Fields& row : ReadTable("meminfo")) kilobytes[row.at(0)] = std::stod(row.at(1));
  return std::min(100 * kilobytes.at("Committed_AS:") / kilobytes.at("CommitLimit:"), 100.0);
}

// Seconds per processor. Linux counts in ticks of 10 ms, and waiting for a disk is idle too.
double IdleSeconds() {
  const auto rows = ReadTable("stat");
  const auto lines =
      std::ranges::count_if(rows, [](const Fields& row) { return row.at(0).starts_with("cpu"); });
  return (std::stod(rows.at(0).at(4)) + std::stod(rows.at(0).at(5))) / 100 / (lines - 1);
}

// Partitions are not listed there, and loop and memory disks have no device.
std::set<std::string> WholeDisks() {
  std::set<std::string> disks;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("Z:\\sys\\block", ignored)) {
    if (std::filesystem::exists(entry.path() / "device", ignored))
      disks.insert(entry.path().filename().string());
  }
  return disks;
}

// "_Total" is the sum of a rate, and the mean of a share of time.
RawValues DiskValues(const std::set<std::string>& disks, std::size_t column, double scale,
                     CounterKind kind) {
  RawValues values;
  double total = 0;
  for (const Fields& row : ReadTable("diskstats")) {
    const std::string& name = row.at(2);
    if (!disks.contains(name)) continue;
    values.push_back(
        {std::to_wstring(values.size()) + L" " + std::wstring(name.begin(), name.end()),
         std::stod(row.at(column)) * scale});
    total += values.back().value;
  }
  if (kind == CounterKind::ShareOfTime && !values.empty()) total /= values.size();
  values.push_back({L"_Total", total});
  return values;
}

// A figure that this system does not offer is an invalid item, not a made-up one.
RawSource OneInstance(std::wstring instance, double (*read)()) {
  return [=](double) -> RawValues {
    try {
      return {{instance, read()}};
    } catch (const std::exception&) {
      return {{instance, 0, false}};
    }
  };
}

}  // namespace

void DefineLiveCounters(CounterService& service) {
  using enum CounterKind;
  service.Define(L"System", L"System Up Time", Level, OneInstance(L"", Uptime));
  service.Define(L"System", L"Threads", Level, OneInstance(L"", Threads));
  service.Define(L"System", L"Processes", Level, OneInstance(L"", Processes));
  service.Define(L"Memory", L"% Committed Bytes In Use", Level, OneInstance(L"", CommittedPercent));
  service.Define(L"Processor", L"% Idle Time", ShareOfTime, OneInstance(L"_Total", IdleSeconds));

  const auto defineDisk = [&, disks = WholeDisks()](const wchar_t* counter, CounterKind kind,
                                                    std::size_t column, double scale) {
    service.Define(L"PhysicalDisk", counter, kind,
                   [=](double) { return DiskValues(disks, column, scale, kind); });
  };
  constexpr double kSectorBytes = 512, kMillisecond = 0.001;
  defineDisk(L"Disk Read Bytes/sec", PerSecond, 5, kSectorBytes);
  defineDisk(L"Disk Write Bytes/sec", PerSecond, 9, kSectorBytes);
  defineDisk(L"% Disk Time", ShareOfTime, 12, kMillisecond);
}

}  // namespace standin

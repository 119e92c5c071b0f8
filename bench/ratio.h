#pragma once
// A benchmark program's main that, after the usual report, prints the rate of each
// benchmark over its peer's: every run of `subject` against the run of `peer` with the
// same arguments. With repetitions the medians are compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Peer {
    const char* subject;
    const char* peer;
};

class RateReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rates;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
            if (!median && run.repetitions > 1 && rates.count(name)) continue;  // the median follows
            for (const char* key : {"items_per_second", "bytes_per_second"}) {
                auto it = run.counters.find(key);
                if (it == run.counters.end()) continue;
                rates[name] = it->second.value;
                break;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Lines "ratio SUBJECT/ARGS : PEER/ARGS = R" for every pair both of whose runs reported a rate.
inline void print_ratios(const std::map<std::string, double>& rates, const std::vector<Peer>& peers) {
    for (const Peer& p : peers) {
        const std::string subject = p.subject;
        for (const auto& [name, rate] : rates) {
            if (name.compare(0, subject.size(), subject) != 0) continue;
            const std::string args = name.substr(subject.size());
            if (!args.empty() && args[0] != '/') continue;
            auto peer = rates.find(p.peer + args);
            if (peer == rates.end() || peer->second <= 0) continue;
            std::printf("ratio %s : %s = %.2f\n", name.c_str(), peer->first.c_str(), rate / peer->second);
        }
    }
}

inline int run_with_ratios(int argc, char** argv, const std::vector<Peer>& peers) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    print_ratios(reporter.rates, peers);
    return 0;
}

}  // namespace bench

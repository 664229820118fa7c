#pragma once
// Durations of the simulation steps, kept as a histogram so a long run costs no memory.
#include <cstdint>
#include <string>
#include <vector>

namespace avs {

class StepStats {
 public:
  StepStats() : buckets_(BUCKETS, 0) {}
  void add(uint64_t micros) {
    const uint64_t b = micros / BUCKET_US;
    ++buckets_[b < BUCKETS ? b : BUCKETS - 1];
    ++count_;
  }
  uint64_t count() const { return count_; }
  // Upper edge of the bucket holding the given fraction of the steps, in microseconds.
  uint64_t percentile(double q) const {
    if (!count_) return 0;
    const uint64_t rank = static_cast<uint64_t>(q * static_cast<double>(count_ - 1)) + 1;
    uint64_t seen = 0;
    for (uint64_t i = 0; i < BUCKETS; ++i) {
      seen += buckets_[i];
      if (seen >= rank) return (i + 1) * BUCKET_US;
    }
    return BUCKETS * BUCKET_US;
  }
  std::string summary() const {
    return "steps: " + std::to_string(count_) + " p50_us=" + std::to_string(percentile(0.5)) +
           " p99_us=" + std::to_string(percentile(0.99));
  }

 private:
  static constexpr uint64_t BUCKET_US = 10;
  static constexpr uint64_t BUCKETS = 20000;
  std::vector<uint64_t> buckets_;
  uint64_t count_ = 0;
};

}  // namespace avs

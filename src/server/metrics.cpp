#include "server/metrics.h"

namespace server {

std::string Metrics::render() const {
  std::string out =
      "# HELP pv_http_requests_total Answered requests by status.\n"
      "# TYPE pv_http_requests_total counter\n";
  for (std::size_t i = 0; i < byStatus_.size(); ++i)
    if (const auto n = byStatus_[i].load(std::memory_order_relaxed))
      out += "pv_http_requests_total{status=\"" + std::to_string(i + 100) + "\"} " + std::to_string(n) + "\n";
  out += "# HELP pv_results_stored_total Results stored (added) and sent again (duplicate).\n"
         "# TYPE pv_results_stored_total counter\n"
         "pv_results_stored_total{kind=\"added\"} " + std::to_string(stored_.load()) + "\n"
         "pv_results_stored_total{kind=\"duplicate\"} " + std::to_string(duplicates_.load()) + "\n"
         "# HELP pv_unavailable_total Answers 503: the database was full, gone, slow or the queue full.\n"
         "# TYPE pv_unavailable_total counter\n"
         "pv_unavailable_total " + std::to_string(unavailable_.load()) + "\n"
         "# HELP pv_open_connections Open client connections.\n"
         "# TYPE pv_open_connections gauge\n"
         "pv_open_connections " + std::to_string(open_.load()) + "\n"
         "# HELP pv_database_seconds Time spent in database work.\n"
         "# TYPE pv_database_seconds summary\n"
         "pv_database_seconds_sum " + std::to_string(static_cast<double>(dbMicros_.load()) / 1e6) + "\n"
         "pv_database_seconds_count " + std::to_string(dbCalls_.load()) + "\n";
  return out;
}

}  // namespace server

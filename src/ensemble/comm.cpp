#include "ensemble/comm.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <thread>

#ifdef DUVORE_WITH_MPI
#include <mpi.h>
#endif

namespace duvore::ensemble {

namespace {

constexpr int result_tag = 11;
constexpr auto poll_interval = std::chrono::milliseconds(2);

}  // namespace

#ifdef DUVORE_WITH_MPI

struct Comm::Pending {
  std::deque<std::vector<double>> buffers;
  std::deque<MPI_Request> requests;
};

namespace {

void check(int code, const char* what) {
  if (code != MPI_SUCCESS) throw std::runtime_error(std::string("MPI: ") + what + " failed");
}

// Waits for a request, sleeping between tests.
void wait_for(MPI_Request& request) {
  int done = 0;
  while (true) {
    check(MPI_Test(&request, &done, MPI_STATUS_IGNORE), "MPI_Test");
    if (done) return;
    std::this_thread::sleep_for(poll_interval);
  }
}

}  // namespace

Comm::Comm(int* argc, char*** argv) : pending_(std::make_unique<Pending>()) {
  int provided = 0;
  check(MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided), "MPI_Init_thread");
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

Comm::~Comm() {
  try {
    finish_sending();
  } catch (...) {
    // Nothing more can be done at the end of the process; MPI_Finalize still runs.
  }
  MPI_Finalize();
}

bool Comm::with_mpi() const { return true; }

int Comm::broadcast(int value) {
  check(MPI_Bcast(&value, 1, MPI_INT, 0, MPI_COMM_WORLD), "MPI_Bcast");
  return value;
}

void Comm::broadcast(std::vector<std::int64_t>& values) {
  long long n = static_cast<long long>(values.size());
  check(MPI_Bcast(&n, 1, MPI_LONG_LONG, 0, MPI_COMM_WORLD), "MPI_Bcast");
  values.resize(static_cast<std::size_t>(n));
  // In pieces, so that a count never exceeds what an int holds.
  constexpr long long piece = 1 << 26;
  for (long long start = 0; start < n; start += piece) {
    const int count = static_cast<int>(std::min(piece, n - start));
    check(MPI_Bcast(values.data() + start, count, MPI_INT64_T, 0, MPI_COMM_WORLD), "MPI_Bcast");
  }
}

int Comm::max_over_ranks(int value) {
  int result = 0;
  check(MPI_Allreduce(&value, &result, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD), "MPI_Allreduce");
  return result;
}

void Comm::send_result(std::int64_t task, const std::vector<double>& values) {
  while (pending_->requests.size() >= 2) {
    wait_for(pending_->requests.front());
    pending_->requests.pop_front();
    pending_->buffers.pop_front();
  }
  // The task's number travels as the first value: exact below 2^53.
  std::vector<double> message;
  message.reserve(values.size() + 1);
  message.push_back(static_cast<double>(task));
  message.insert(message.end(), values.begin(), values.end());
  pending_->buffers.push_back(std::move(message));
  pending_->requests.emplace_back();
  std::vector<double>& m = pending_->buffers.back();
  check(MPI_Isend(m.data(), static_cast<int>(m.size()), MPI_DOUBLE, 0, result_tag, MPI_COMM_WORLD,
                  &pending_->requests.back()),
        "MPI_Isend");
}

void Comm::finish_sending() {
  while (!pending_->requests.empty()) {
    wait_for(pending_->requests.front());
    pending_->requests.pop_front();
    pending_->buffers.pop_front();
  }
}

bool Comm::receive_result(std::int64_t& task, std::vector<double>& values, int& from, bool wait) {
  MPI_Status status;
  int arrived = 0;
  while (true) {
    check(MPI_Iprobe(MPI_ANY_SOURCE, result_tag, MPI_COMM_WORLD, &arrived, &status), "MPI_Iprobe");
    if (arrived) break;
    if (!wait) return false;
    std::this_thread::sleep_for(poll_interval);
  }
  int count = 0;
  MPI_Get_count(&status, MPI_DOUBLE, &count);
  std::vector<double> message(static_cast<std::size_t>(count));
  check(MPI_Recv(message.data(), count, MPI_DOUBLE, status.MPI_SOURCE, result_tag, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE),
        "MPI_Recv");
  if (message.empty()) throw std::runtime_error("MPI: an empty result message");
  task = static_cast<std::int64_t>(message.front());
  values.assign(message.begin() + 1, message.end());
  from = status.MPI_SOURCE;
  return true;
}

void Comm::abort(int status) {
  MPI_Abort(MPI_COMM_WORLD, status);
  std::_Exit(status);
}

#else  // one process, no MPI

struct Comm::Pending {};

Comm::Comm(int* /*argc*/, char*** /*argv*/) {}
Comm::~Comm() = default;
bool Comm::with_mpi() const { return false; }
int Comm::broadcast(int value) { return value; }
void Comm::broadcast(std::vector<std::int64_t>& /*values*/) {}
int Comm::max_over_ranks(int value) { return value; }
void Comm::send_result(std::int64_t /*task*/, const std::vector<double>& /*values*/) {
  throw std::logic_error("send_result: a single process has no rank to send to");
}
void Comm::finish_sending() {}
bool Comm::receive_result(std::int64_t& /*task*/, std::vector<double>& /*values*/, int& /*from*/,
                          bool /*wait*/) {
  return false;
}
void Comm::abort(int status) { std::_Exit(status); }

#endif

}  // namespace duvore::ensemble

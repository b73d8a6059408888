// The processes of an ensemble run: MPI's when the program is built with it, otherwise one.
// This is the only part of the ensemble that calls MPI. Rank 0 decides what is to be done and
// writes every file; the other ranks compute their share of the tasks and send each result to
// rank 0. Threads never call MPI (MPI_THREAD_FUNNELED).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duvore::ensemble {

class Comm {
 public:
  // Initialises MPI (when built with it) from the program's arguments.
  Comm(int* argc, char*** argv);
  ~Comm();
  Comm(const Comm&) = delete;
  Comm& operator=(const Comm&) = delete;

  int rank() const { return rank_; }
  int size() const { return size_; }
  bool with_mpi() const;

  // Collectives: every rank calls them in the same order.
  int broadcast(int value);                           // rank 0's value on every rank
  void broadcast(std::vector<std::int64_t>& values);  // rank 0's vector on every rank
  int max_over_ranks(int value);

  // A rank other than 0 sends a task's result to rank 0. At most two results are on their way
  // at once (the third waits for the first), so a rank holds at most two finished results.
  void send_result(std::int64_t task, const std::vector<double>& values);
  // Waits until every result sent has been received.
  void finish_sending();

  // Rank 0: a result from another rank, if one has arrived (or, with `wait`, once one does).
  // Waiting sleeps between polls instead of spinning, so that a process waiting on a machine
  // shared with the computing ones takes no core from them.
  bool receive_result(std::int64_t& task, std::vector<double>& values, int& from, bool wait);

  // Ends every process of the job with `status`, after the message has been written.
  [[noreturn]] void abort(int status);

 private:
  struct Pending;  // the sends on their way: buffers and MPI requests
  int rank_ = 0, size_ = 1;
  std::unique_ptr<Pending> pending_;
};

}  // namespace duvore::ensemble

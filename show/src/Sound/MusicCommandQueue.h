// The music player's command queue: commands taken from the front; an urgent command throws away the
// ordinary commands queued before it.
#pragma once

#include <deque>
#include <vector>

class CMusicCommandQueue {
 public:
  struct Command {
    int code;
    int urgent;
  };
  // Appends the command; an urgent one first removes from the front every ordinary command up to the
  // first urgent one (at the latest itself).
  void Push(int code, int urgent);
  // Takes the front command; the queue must not be empty.
  Command Take();
  bool IsEmpty() const { return m_Commands.empty(); }
  // Whether the front command is urgent (false when the queue is empty).
  bool IsFrontUrgent() const { return !m_Commands.empty() && m_Commands.front().urgent != 0; }
  std::vector<int> GetCodes() const;

 private:
  std::deque<Command> m_Commands;
};

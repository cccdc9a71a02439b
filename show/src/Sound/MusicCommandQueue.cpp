// The music player's command queue.
#include "Sound/MusicCommandQueue.h"

// Keeps commands in a deque: when ordinary A, urgent U and ordinary B are pushed in turn, U's
// arrival drops A, and Take then returns U before B.
void CMusicCommandQueue::Push(int code, int urgent) {
  m_Commands.push_back(Command{code, urgent});
  if (!urgent) return;
  while (!m_Commands.empty() && m_Commands.front().urgent == 0) m_Commands.pop_front();
}

CMusicCommandQueue::Command CMusicCommandQueue::Take() {
  const Command command = m_Commands.front();
  m_Commands.pop_front();
  return command;
}

std::vector<int> CMusicCommandQueue::GetCodes() const {
  std::vector<int> codes;
  for (const Command& command : m_Commands) codes.push_back(command.code);
  return codes;
}

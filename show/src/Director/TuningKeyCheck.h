// The check that the shipped tuning text holds every tuning key the program asks for: a key the code
// asks for that the text lacks silently takes the code's default, which is rarely what was tuned.
#pragma once

#include <string>
#include <vector>

class TuningControl;

// The dotted names of the leaves of `live` whose value some code asked for and that `shipped` lacks, in
// the tree's order.
std::vector<std::string> FindRequestedKeysMissingFrom(TuningControl& live, TuningControl& shipped);

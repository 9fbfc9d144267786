// The editor's changes in the fault loop: a correction, a choice-count
// change, a removal, a putting back and a restore of a start-over, each run
// with a kill at every file call (and, at length, with each kind of call
// failing once at every N). After each, the next program to take the bank's
// lock (an entry screen saving a question) must find the journal and roll
// it back, so that the bank reads back as before or as after the change,
// every question with its own choices, with the new question at its end.
#ifndef TALNO_TESTS_PROBES_EDIT_FAULTS_H_
#define TALNO_TESTS_PROBES_EDIT_FAULTS_H_

namespace talno::probes {

// Prints a line of counts per change; false when a run broke a rule.
bool RunEditFaults(bool slice);

}  // namespace talno::probes

#endif  // TALNO_TESTS_PROBES_EDIT_FAULTS_H_

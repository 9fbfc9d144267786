// An import's batched commit in the fault loop: two true/false and two
// multiple-choice questions, and then 700 of each kind (lines enough to
// fill the staging buffers, so that they go in by the kernel copy from the
// staging files, or into an empty folder become the true/false bank by a
// link), added to a bank of each kind and into an empty folder, with a
// kill at every write (the slice), and at length with each kind of file call
// failing once and from then on at every N, and a kill at every call. Each
// kind must be as before or hold every new question, the codes told must
// match (unless the run was killed), and the next question saved on each
// entry screen must read back after them.
#ifndef TALNO_TESTS_PROBES_IMPORT_FAULTS_H_
#define TALNO_TESTS_PROBES_IMPORT_FAULTS_H_

namespace talno::probes {

// Prints a line of counts; false when a run broke a rule.
bool RunImportFaults(bool slice);

}  // namespace talno::probes

#endif  // TALNO_TESTS_PROBES_IMPORT_FAULTS_H_

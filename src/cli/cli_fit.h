#pragma once
// linsuan-cli fit: compiles a storm-intensity formula from a table (or from rainfall records) or
// checks a catalogue formula against a table. It makes its own application object, since only a
// report needs fonts.

// The usage block of the command, for the program's --help.
extern const char *const fitUsageText;

// Runs `linsuan-cli fit …` (argv[1] is "fit"); returns the exit status.
int runFitCommand(int argc, char *argv[]);

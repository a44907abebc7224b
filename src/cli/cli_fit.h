#pragma once
// linsuan-cli fit: compiles a storm-intensity formula from a table (or from rainfall records) or
// checks a catalogue formula against a table. Only its --report draws (Drawing::wanted), so the
// program makes the application that draws for that alone.

// The usage block of the command, for the program's --help.
extern const char *const fitUsageText;

// Runs `linsuan-cli fit …` on the application's arguments (the first is "fit"); returns the exit
// status.
int runFitCommand();

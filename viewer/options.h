// The viewer's command line and the KAVO variable's options.
#pragma once

struct ViewerState;

// Reads the options in front of the file name; returns the file name's index.
int parseOptions(ViewerState& s, int argc, char** argv);
// A long option other than --help and --version ("--fit"), from the command
// line or elsewhere; false when it is none the viewer knows.
bool applyLongOption(ViewerState& s, const char* option);
// The --help or --version text the options ask for, or null; takeInfoOptions
// writes it through the console and ends the program (null: it returns).
const char* viewerInfoText(int argc, char** argv);
void takeInfoOptions(const char* text);
// Test hook: the --help text as viewerInfoText gives it.
const char* viewerUsageText();
// Options from the environment's KAVO, split at blanks, before the command line's.
void parseEnvironmentOptions(ViewerState& s, const char* value);

#pragma once

// The three request handlers; each reads the rest of its request, shows its
// dialog and ends the process itself.

int DoProgressMessage(const char *modifiers, int argc, char **argv);
int DoActionUIMessage(const char *modifiers, int argc, char **argv);
int DoRemindMessage(const char *modifiers, int argc, char **argv);

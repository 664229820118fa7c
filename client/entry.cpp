/*
 * Process entry point; returns whatever exit code runGame gives.
 */
#include "main.h"

int main() { return runGame(); }

/*
 * Hands the command line to fnRunBatchPrint, whose result becomes the exit status.
 */
#include "app/batchprint.h"

int main(int argc, char **argv) {
    return fnRunBatchPrint(argc, argv);
}

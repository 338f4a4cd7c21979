/*
 * Hands the command line to the batch front end unchanged.
 */
#include "app/batch.h"

int main(int argc, char **argv) {
    return fnRunBatch(argc, argv);
}

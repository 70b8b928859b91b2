/*
 * Entry point: passes the arguments to LumettaMain and returns its status.
 */
#include "lumetta/app/LumettaApp.h"

int main(int argc, char** argv) {
    return LumettaMain(argc, argv);
}

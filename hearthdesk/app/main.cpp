/*
 * Only the entry point: start-up, the run and the exit code all come from HearthdeskMain.
 */
#include "hearthdesk/app/TrellisApp.h"

int main(int argc, char** argv) {
    return hearthdesk::HearthdeskMain(argc, argv);
}

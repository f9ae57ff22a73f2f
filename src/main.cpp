/*
 * Hands the command line to run and returns its exit code.
 */
#include "platform/app.hpp"

int main(int argc, char** argv) { return quorvel::run(argc, argv); }

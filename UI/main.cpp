/*
 * Hands the arguments to Program::Main and returns its exit code.
 */
#include "UI/Program.h"

int main(int argc, char* argv[])
{
    return harkel::ui::Program::Main(argc, argv);
}

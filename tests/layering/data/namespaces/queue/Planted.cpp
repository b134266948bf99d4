/*
 * A helper in a file-level unnamed namespace initialises a variable inside rv::queue.
 */
#include "Planted.h"

namespace {

int helper()
{
    return 1;
}

}  // namespace

namespace rv::queue {
namespace {
int nested = helper();
}
}  // namespace rv::queue

int main()
{
    return 0;
}

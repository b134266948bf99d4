#pragma once

class QObject;

namespace rv::settings {
class JSettings;
}

namespace rv::queue {

// Braces in comments { and strings don't count.
class Kept
{
public:
    const char *brace() const { return "{"; }
};

}  // namespace rv::queue

class Stray
{
};

namespace rv::settings {
inline int planted = 0;
}

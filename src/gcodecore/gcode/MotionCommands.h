#pragma once

// The motion commands of one stroke: straight moves and circular arcs, held
// by shared pointer in stroke order.

#include "gcodecore/paths/MachineTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

class MetaCommand;
class WrittenLines;
using CommandList = std::vector<std::shared_ptr<MetaCommand>>;

// A unit vector of travel, or (0, 0).
struct Direction
{
    float x = 0.0f;
    float y = 0.0f;
};

class MetaCommand
{
public:
    static constexpr std::int32_t kLine = 1;
    static constexpr std::int32_t kArc = 2;

    virtual ~MetaCommand() = default;

    virtual CommandPoint start() const;
    virtual CommandPoint end() const;
    // endPoint when atEnd, else startPoint.
    virtual CommandPoint endpoint(bool atEnd) const;
    // The drawn length when `from` is where drawing starts and atEnd says it runs forwards.
    virtual float travelLength(const CommandPoint &from, bool atEnd) const = 0;
    // The point after `fraction` of the command, counted from its start or from its end.
    virtual CommandPoint pointAlong(bool fromStart, float fraction) const = 0;
    virtual float length() const = 0;
    // Replaces x and y of startPoint, keeping its marker.
    virtual void setStart(const CommandPoint &point);
    virtual void noOperation();
    // Move text without a line end; a command drawn backwards (forward false) ends at its start.
    // rapidMode: 0 rapid moves allowed, 1 none in Z, 2 none at all.
    std::string toGCode(bool forward, bool rapid, std::string_view xAxisName, std::string_view yAxisName,
        int rapidMode) const;
    // The same text appended to `out`: a program's many moves go straight into its text.
    // The words go to `record` too, when given, in the line the caller began there.
    virtual void appendGCode(std::string &out, bool forward, bool rapid, std::string_view xAxisName,
        std::string_view yAxisName, int rapidMode, WrittenLines *record) const = 0;
    virtual CommandList split(float maxLength) const = 0;
    virtual void translate(float dx, float dy);
    // Travel direction in the command's own direction, or (0, 0).
    virtual Direction direction(bool atEnd) const = 0;

    std::int32_t kind;
    CommandPoint startPoint;
    CommandPoint endPoint;

protected:
    MetaCommand(std::int32_t commandKind, const CommandPoint &start, const CommandPoint &end);
    MetaCommand(const MetaCommand &) = default;
    MetaCommand &operator=(const MetaCommand &) = default;
};

class LineCommand : public MetaCommand
{
public:
    LineCommand(const CommandPoint &start, const CommandPoint &end);

    float travelLength(const CommandPoint &from, bool atEnd) const override;
    CommandPoint pointAlong(bool fromStart, float fraction) const override;
    float length() const override;
    void appendGCode(std::string &out, bool forward, bool rapid, std::string_view xAxisName,
        std::string_view yAxisName, int rapidMode, WrittenLines *record) const override;
    // Pieces of maxLength (the last one shorter) covering the line; empty for a non-positive limit.
    CommandList split(float maxLength) const override;
    Direction direction(bool atEnd) const override;
};

class ArcCommand : public MetaCommand
{
public:
    ArcCommand(const CommandPoint &start, const CommandPoint &end, double centreX, double centreY,
        double radius, bool clockwise);

    float travelLength(const CommandPoint &from, bool atEnd) const override;
    CommandPoint pointAlong(bool fromStart, float fraction) const override;
    float length() const override;
    void appendGCode(std::string &out, bool forward, bool rapid, std::string_view xAxisName,
        std::string_view yAxisName, int rapidMode, WrittenLines *record) const override;
    // Arcs are never cut: one copy.
    CommandList split(float maxLength) const override;
    void translate(float dx, float dy) override;
    Direction direction(bool atEnd) const override;

    double centreX;
    double centreY;
    double radius;
    // Clockwise in the machine's y-up frame, from startPoint to endPoint.
    bool clockwise;
    // Selects the chord-based estimate in length(); nothing sets it.
    bool estimateLength = false;
};

}  // namespace rvsvgcore

#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "tracewright/path/Point.h"

namespace tracewright {

// A polyline's points, with the operations of a std::vector. Copies share one
// storage until one of them is changed: a stroke planned from a path, or the
// same path kept in several lists, holds its points once. Reading never
// copies; any non-const access (an element, an iterator, data()) first gives
// this list storage of its own, so take a const view to read a list another
// may share. A reference or iterator from a non-const access stays tied to
// this list's storage only: copy the list after taking it and a write
// through it reaches both, as with any shared storage.
class PointList
{
public:
    using Storage = std::vector<Point>;
    using value_type = Point;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Point &;
    using const_reference = const Point &;
    using pointer = Point *;
    using const_pointer = const Point *;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;
    using reverse_iterator = Storage::reverse_iterator;
    using const_reverse_iterator = Storage::const_reverse_iterator;

    PointList() = default;
    PointList(Storage points) { adopt(std::move(points)); }
    PointList(std::initializer_list<Point> points)
        : PointList(Storage(points))
    { }

    PointList &operator=(Storage points)
    {
        adopt(std::move(points));
        return *this;
    }
    PointList &operator=(std::initializer_list<Point> points) { return *this = Storage(points); }

    // Reading: the shared storage as it is.
    const Storage &view() const { return storage_ ? *storage_ : empty_storage(); }
    operator const Storage &() const { return view(); }
    size_type size() const { return storage_ ? storage_->size() : 0; }
    bool empty() const { return size() == 0; }
    const Point *data() const { return view().data(); }
    const Point &operator[](size_type i) const { return (*storage_)[i]; }
    const Point &front() const { return storage_->front(); }
    const Point &back() const { return storage_->back(); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_reverse_iterator rbegin() const { return view().rbegin(); }
    const_reverse_iterator rend() const { return view().rend(); }

    Point *data() { return edit().data(); }
    Point &operator[](size_type i) { return edit()[i]; }
    Point &front() { return edit().front(); }
    Point &back() { return edit().back(); }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    reverse_iterator rbegin() { return edit().rbegin(); }
    reverse_iterator rend() { return edit().rend(); }

    void push_back(const Point &point) { edit().push_back(point); }
    template <typename... Args> Point &emplace_back(Args &&...args)
    {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void reserve(size_type count) { edit().reserve(count); }
    void resize(size_type count) { edit().resize(count); }
    // Clearing a shared list lets go of the storage rather than copying it.
    void clear()
    {
        if (storage_ && storage_.use_count() == 1)
            storage_->clear();
        else
            storage_.reset();
    }
    template <typename... Args> void assign(Args &&...args) { edit().assign(std::forward<Args>(args)...); }
    // Positions are taken before the list gets storage of its own, so they
    // are kept as offsets.
    template <typename... Args> iterator insert(const_iterator at, Args &&...args)
    {
        const difference_type offset = at - begin_of_storage();
        Storage &points = edit();
        return points.insert(points.cbegin() + offset, std::forward<Args>(args)...);
    }
    iterator insert(const_iterator at, std::initializer_list<Point> points)
    {
        return insert<std::initializer_list<Point>>(at, std::move(points));
    }
    iterator erase(const_iterator at)
    {
        const difference_type offset = at - begin_of_storage();
        Storage &points = edit();
        return points.erase(points.cbegin() + offset);
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const difference_type from = first - begin_of_storage();
        const difference_type to = last - begin_of_storage();
        Storage &points = edit();
        return points.erase(points.cbegin() + from, points.cbegin() + to);
    }

    // Whether the two hold one storage (equal lists may or may not).
    bool shares_storage_with(const PointList &other) const
    {
        return storage_ != nullptr && storage_ == other.storage_;
    }

    friend bool operator==(const PointList &a, const PointList &b)
    {
        return a.storage_ == b.storage_ || a.view() == b.view();
    }

private:
    // The points for changing in place, in storage of this list's own.
    Storage &edit()
    {
        if (!storage_)
            storage_ = std::make_shared<Storage>();
        else if (storage_.use_count() != 1)
            storage_ = std::make_shared<Storage>(*storage_);
        else
            // Another list may just have let go of this storage: its reads
            // come before our writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        return *storage_;
    }

    static const Storage &empty_storage()
    {
        static const Storage empty;
        return empty;
    }
    void adopt(Storage points)
    {
        if (points.empty())
            storage_.reset();
        else
            storage_ = std::make_shared<Storage>(std::move(points));
    }
    // The iterators a caller holds come from this list's own storage (or the
    // empty one), the one edit() keeps when it is not shared.
    const_iterator begin_of_storage() const { return view().cbegin(); }

    std::shared_ptr<Storage> storage_;
};

}  // namespace tracewright

// The flat local frame: lookup, growth, removal.
#include "vm/local_frame.h"

size_t LocalFrame::position(std::string_view name) const {
    if (index_) {
        const auto it = index_->find(std::string(name));
        return it == index_->end() ? kNone : it->second;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == name) return i;
    }
    return kNone;
}

Value& LocalFrame::add(std::string_view name) {
    entries_.push_back(Entry{std::string(name), Value()});
    if (index_) {
        index_->emplace(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() > kIndexedFrom) {
        rebuildIndex();
    }
    return entries_.back().second;
}

void LocalFrame::rebuildIndex() {
    if (entries_.size() <= kIndexedFrom) {
        index_.reset();
        return;
    }
    index_ = std::make_unique<std::unordered_map<std::string, size_t>>();
    index_->reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        index_->emplace(entries_[i].first, i);
}

size_t LocalFrame::erase(std::string_view name) {
    const size_t at = position(name);
    if (at == kNone) return 0;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    rebuildIndex();
    return 1;
}

void LocalFrame::clear() {
    entries_.clear();
    index_.reset();
}

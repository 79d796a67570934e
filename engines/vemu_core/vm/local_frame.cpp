// The flat local frame: lookup, growth, removal.
#include "vm/local_frame.h"

#include <algorithm>

size_t LocalFrame::position(std::string_view name) const {
    if (index_) {
        const auto it = index_->find(name);
        return it == index_->end() ? kNone : it->second;
    }
    for (size_t i = 0; i < count_; ++i) {
        if (sameName(entries_[i]->first, name)) return i;
    }
    return kNone;
}

Value* LocalFrame::findAgain(std::string_view name, AST::VariableSlotCache& cache) {
    Value* found = find(name, cache.localHint);
    // A missing name is not remembered: it may be added later.
    if (found) remember(cache, found);
    return found;
}

Value* LocalFrame::search(std::string_view name, uint32_t& hint) {
    const size_t at = position(name);
    if (at == kNone) return nullptr;
    hint = static_cast<uint32_t>(at);
    return &entries_[at]->second;
}

Value& LocalFrame::slotAgain(std::string_view name, AST::VariableSlotCache& cache) {
    Value& found = slot(name, cache.localHint);
    remember(cache, &found);
    return found;
}

Value& LocalFrame::addEntry(std::string_view name) {
    if (count_ == entries_.size()) entries_.push_back(std::make_unique<Entry>());
    Entry& entry = *entries_[count_++];
    // Often a reused entry's name is the one wanted (the same function
    // called again at the same depth); its value may be an empty array's
    // kept storage.
    if (!sameName(entry.first, name)) entry.first.assign(name);
    entry.second.reset();
    if (index_) {
        index_->emplace(entry.first, count_ - 1);
    } else if (count_ > kIndexedFrom) {
        rebuildIndex();
    }
    return entry.second;
}

void LocalFrame::rebuildIndex() {
    if (count_ <= kIndexedFrom) {
        index_.reset();
        return;
    }
    index_ = std::make_unique<NameIndex>();
    index_->reserve(count_);
    for (size_t i = 0; i < count_; ++i)
        index_->emplace(entries_[i]->first, i);
}

void LocalFrame::copyFrom(const LocalFrame& other) {
    for (const Entry& entry : other)
        add(entry.first) = entry.second;
}

size_t LocalFrame::erase(std::string_view name) {
    const size_t at = position(name);
    if (at == kNone) return 0;
    // The erased entry moves behind the live ones; the others keep their
    // addresses, only their positions shift.
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(at);
    std::rotate(first, first + 1, entries_.begin() + static_cast<std::ptrdiff_t>(count_));
    entries_[--count_]->second = Value();
    rebuildIndex();
    serial_ = nextVariableTableSerial();
    return 1;
}

void LocalFrame::clear() {
    for (size_t i = 0; i < count_; ++i)
        entries_[i]->second.emptyKeepingArrayStorage();
    count_ = 0;
    index_.reset();
    serial_ = nextVariableTableSerial();
}

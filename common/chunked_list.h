#pragma once
// A list that grows in chunks of a fixed number of items, for lists that can grow to hundreds of
// thousands of large items: past its first chunk, growing moves no item, so it never holds the
// old and the new buffer of a vector's growth at once, which would double the bytes held just as
// the list is largest. The first chunk grows as a vector does, so that a short list holds little.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace common {

template <typename T, std::size_t ChunkItems = 256> class ChunkedList {
  static_assert(ChunkItems > 0);

public:
  ChunkedList() = default;
  ChunkedList(std::initializer_list<T> items) {
    for (const T& item : items) push_back(item);
  }
  // A list of a vector's items, as tests build them.
  ChunkedList(std::vector<T> items) { // NOLINT: a vector is a list of the same items
    for (T& item : items) push_back(std::move(item));
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

  void push_back(T item) {
    if (chunks_.empty() || chunks_.back().size() == ChunkItems) {
      chunks_.emplace_back();
      if (chunks_.size() > 1) chunks_.back().reserve(ChunkItems);
    }
    chunks_.back().push_back(std::move(item));
    ++size_;
  }

  T& operator[](std::size_t i) { return chunks_[i / ChunkItems][i % ChunkItems]; }
  const T& operator[](std::size_t i) const { return chunks_[i / ChunkItems][i % ChunkItems]; }
  T& back() { return chunks_.back().back(); }
  const T& back() const { return chunks_.back().back(); }

  template <typename List, typename Item> class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Item*;
    using reference = Item&;

    Iterator(List* list, std::size_t at) : list_(list), at_(at) {}
    reference operator*() const { return (*list_)[at_]; }
    pointer operator->() const { return &(*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

  private:
    List* list_;
    std::size_t at_;
  };
  using iterator = Iterator<ChunkedList, T>;
  using const_iterator = Iterator<const ChunkedList, const T>;

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

private:
  std::vector<std::vector<T>> chunks_;
  std::size_t size_ = 0;
};

} // namespace common

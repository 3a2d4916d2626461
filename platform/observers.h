#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// Observers told of events in the order they were added; the id from Add removes one again.
// Notify works on a copy, so an observer may add or remove observers while it is told.
template <typename... Args>
class ObserverList {
 public:
  using Observer = std::function<void(Args...)>;

  int Add(Observer observer) {
    const int id = next_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
  }
  void Remove(int id) {
    std::erase_if(observers_, [id](const auto& p) { return p.first == id; });
  }
  void Notify(Args... args) const {
    const auto observers = observers_;
    for (const auto& [id, fn] : observers) fn(args...);
  }

 private:
  std::vector<std::pair<int, Observer>> observers_;
  int next_ = 1;
};

}  // namespace platform

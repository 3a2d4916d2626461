// Counts the allocations made on the test's own thread, to show that the palette's 2 ms tick
// makes none once the first tick has made what it keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "palette_fixture.h"

namespace {
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (tCounting) ++tAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
// The library's temporary buffers (a stable sort's) come from the nothrow form; left to the
// address sanitizer's allocator, they would be freed here with the wrong one.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (tCounting) ++tAllocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

using testing_palette::PaletteTest;

long AllocationsIn(const std::function<void()>& work) {
  tAllocations = 0;
  tCounting = true;
  work();
  tCounting = false;
  return tAllocations;
}

TEST_F(PaletteTest, TicksAfterTheFirstAllocateNothing) {
  TheApp().shortcutkeys = 1;
  Palette();
  Tick();  // makes the process object and the mini palette
  rt_.keyboard.Press({platform::key::kCommand});
  struct Case {
    const char* front;
    int32_t miniview;
  };
  for (const Case& c : std::vector<Case>{{"8BIM", 0}, {"8BIM", 1}, {"vxmp", 0}, {"8BIM", 2}}) {
    rt_.processes.SwitchTo(c.front);
    TheApp().miniview = c.miniview;
    Tick();  // the visibility changes once
    EXPECT_EQ(AllocationsIn([&] {
                for (int i = 0; i < 100; ++i) mainwindow().Timer1_Action();
              }),
              0)
        << c.front << " " << c.miniview;
  }
}

}  // namespace

// A library that stands in for one the program's modules need, under the same name, with none of
// its functions: a module that needs it must fail to open, saying which function is missing.
extern "C" int vxm_empty_library() {
  return 0;
}

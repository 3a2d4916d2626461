#!/usr/bin/env python3
"""Writes the C++ source of a lazily loaded group of shared libraries (x86-64 Linux).

Every function the libraries export gets a stub of the same name that jumps through a table.
The table first points at a loader, which opens the libraries the first time any stub is called,
fills the table with the real addresses and goes on into the function that was called. Linking
the stubs instead of the libraries keeps them, and everything they pull in, out of the process
until the program first needs them; the program starts in the time of the toolkit alone.

The C++ vtables and type descriptions a library defines are data, not functions: each gets a
copy of its size in the program, filled from the library when the group loads. The classes they
belong to are only made by code that has called into the library already.

A library marks some of its vtables weak, as the program's own code would a class whose
functions are all inline; such a copy is made only when named with --data, for a class whose
vtable the program does not make itself.

usage: lazy_library.py GROUP OUTPUT.cpp [--data=SYMBOL,...] LIBRARY.so [LIBRARY.so ...]
"""
import re
import subprocess
import sys


def soname(path):
    out = subprocess.run(["objdump", "-p", path], check=True, capture_output=True, text=True).stdout
    m = re.search(r"^\s*SONAME\s+(\S+)", out, re.M)
    if not m:
        sys.exit(f"lazy_library: {path} has no SONAME")
    return m.group(1)


def exports(path, wanted):
    """The library's own functions, and its vtables and type descriptions with their sizes."""
    out = subprocess.run(["nm", "-D", "--defined-only", "-S", path], check=True,
                         capture_output=True, text=True).stdout
    functions, data = [], []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4:
            _, size, kind, name = parts
        elif len(parts) == 3:
            _, kind, name = parts
            size = "0"
        else:
            continue
        name = name.split("@")[0]
        # Strong functions only: a weak one (an inline function or a template the library
        # happens to hold) is the program's own as well, and a stub would send the program's
        # calls of it into the library.
        if kind == "T" and name not in ("_init", "_fini"):
            functions.append(name)
        elif ((kind in ("D", "R") and name.startswith(("_ZTV", "_ZTI")) or name in wanted)
              and int(size, 16) > 0):
            data.append((name, int(size, 16)))
    return functions, data


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    group, output, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    wanted = set()
    if libraries and libraries[0].startswith("--data="):
        wanted = set(filter(None, libraries[0][len("--data="):].split(",")))
        libraries = libraries[1:]
    if not re.fullmatch(r"[a-z][a-z0-9_]*", group):
        sys.exit("lazy_library: the group is a lower-case identifier")

    seen = set()
    symbols = []  # (name, library index, data size or 0)
    for index, path in enumerate(libraries):
        functions, data = exports(path, wanted)
        for name in functions:
            if name not in seen:
                seen.add(name)
                symbols.append((name, index, 0))
        for name, size in data:
            if name not in seen:
                seen.add(name)
                symbols.append((name, index, size))
    missing = wanted - {name for name, _, size in symbols if size}
    if missing:
        sys.exit(f"lazy_library: no library of the group defines {', '.join(sorted(missing))}")
    functions = [s for s in symbols if s[2] == 0]
    data = [s for s in symbols if s[2] > 0]

    table = f"vxm_lazy_table_{group}"
    common = f"vxm_lazy_enter_{group}"
    asm = [".text"]
    for i, (name, _, _) in enumerate(functions):
        asm += [
            f".globl {name}",
            f".type {name}, @function",
            f"{name}:",
            f"  jmp *{table}+{8 * i}(%rip)",
            f".size {name}, .-{name}",
            f".Lfirst_{i}:",
            f"  pushq ${i}",
            f"  jmp {common}",
        ]
    # The first call of any stub: keep the argument registers, load the group, then go on into
    # the function the table now names, as if it had been called directly.
    asm += [
        f".type {common}, @function",
        f"{common}:",
        "  pushq %rdi", "  pushq %rsi", "  pushq %rdx", "  pushq %rcx",
        "  pushq %r8", "  pushq %r9", "  pushq %rax",
        "  subq $136, %rsp",
    ]
    asm += [f"  movdqu %xmm{k}, {16 * k}(%rsp)" for k in range(8)]
    asm += [f"  leaq vxm_lazy_group_{group}(%rip), %rdi", "  call vxm_lazy_load"]
    asm += [f"  movdqu {16 * k}(%rsp), %xmm{k}" for k in range(8)]
    asm += [
        "  addq $136, %rsp",
        "  popq %rax", "  popq %r9", "  popq %r8", "  popq %rcx",
        "  popq %rdx", "  popq %rsi", "  popq %rdi",
        "  popq %r11",
        f"  leaq {table}(%rip), %r10",
        "  jmp *(%r10,%r11,8)",
        f".size {common}, .-{common}",
        ".data",
        ".balign 8",
        f".globl {table}",
        f".hidden {table}",
        f"{table}:",
    ]
    asm += [f"  .quad .Lfirst_{i}" for i in range(len(functions))]
    for k, (name, _, size) in enumerate(data):
        asm += [
            ".balign 16",
            f".globl {name}",
            f".type {name}, @object",
            f".size {name}, {size}",
            f".globl vxm_lazy_data_{group}_{k}",
            f".hidden vxm_lazy_data_{group}_{k}",
            f"vxm_lazy_data_{group}_{k}:",
            f"{name}:",
            f"  .zero {size}",
        ]
    asm.append('.section .note.GNU-stack,"",@progbits')

    out = []
    out.append(f"// Made by tools/lazy_library.py from: {' '.join(soname(p) for p in libraries)}.")
    out.append('#include "platform/lazy_library.h"\n')
    out.append('asm(R"(')
    out += asm
    out.append(')");\n')
    out.append('extern "C" {')
    out.append(f"extern void* {table}[];")
    for k in range(len(data)):
        out.append(f"extern char vxm_lazy_data_{group}_{k}[];")
    out.append("}\n")
    out.append("namespace {")
    out.append("const char* const kLibraries[] = {")
    out += [f'    "{soname(p)}",' for p in libraries]
    out.append("};")
    out.append("const platform::LazySymbol kFunctions[] = {")
    out += [f'    {{"{name}", {lib}}},' for name, lib, _ in functions]
    out.append("};")
    if data:
        out.append("const platform::LazyData kData[] = {")
        out += [f'    {{"{name}", {lib}, vxm_lazy_data_{group}_{k}, {size}}},'
                for k, (name, lib, size) in enumerate(data)]
        out.append("};")
    out.append("}  // namespace\n")
    out.append(f'extern "C" platform::LazyGroup vxm_lazy_group_{group};')
    out.append(f"platform::LazyGroup vxm_lazy_group_{group} = {{")
    out.append(f'    "{group}", kLibraries, {len(libraries)}, kFunctions, {len(functions)}, {table},')
    out.append(f"    {'kData' if data else 'nullptr'}, {len(data)}}};")
    with open(output, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

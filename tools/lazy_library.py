#!/usr/bin/env python3
"""Writes the C++ source of a lazily loaded group of shared libraries (x86-64 Linux).

Every function the libraries export gets a stub of the same name that jumps through a table.
Each entry of the table first points at a loader, which opens the libraries the first time any
stub is called, looks up that one function and goes on into it. Linking the stubs instead of the
libraries keeps them, and everything they pull in, out of the process until the program first
needs them; the program starts in the time of the toolkit alone. A library that cannot be opened,
or lacks the function called, is an error thrown at that call (platform/lazy_library.h): the
functions the program never calls are never looked up.

The C++ vtables and type descriptions a library exports are data, not functions: each gets a
copy in the program, built here from the library's own bytes and relocations, whose function
entries are the stubs. A copy is whole before the libraries load, so an object the program makes
from an inline constructor may be used, and deleted, before any call into the library. The
copies are weak: a class the program defines itself keeps its own. A vtable that names something
the library does not export gets no copy; a program that takes it fails to link, saying so.

usage: lazy_library.py GROUP OUTPUT.cpp LIBRARY.so [LIBRARY.so ...]
"""
import re
import subprocess
import sys


def run(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def soname(path):
    m = re.search(r"^\s*SONAME\s+(\S+)", run("objdump", "-p", path), re.M)
    if not m:
        sys.exit(f"lazy_library: {path} has no SONAME")
    return m.group(1)


class Library:
    """What the stubs and the copies need of one library: its exported symbols, its relocations
    and the bytes of its loaded segments."""

    def __init__(self, index, path):
        self.index, self.path = index, path
        self.symbols = {}  # name -> (address, size, kind "FUNC"/"OBJECT", weak)
        for line in run("readelf", "-W", "--dyn-syms", path).splitlines():
            parts = line.split()
            if len(parts) < 8 or not parts[0].endswith(":") or parts[6] == "UND":
                continue
            _, value, size, kind, bind, vis, _, name = parts[:8]
            if kind not in ("FUNC", "OBJECT") or bind not in ("GLOBAL", "WEAK"):
                continue
            if vis != "DEFAULT" or name in ("_init", "_fini"):
                continue
            name = name.split("@")[0]
            size = int(size, 0) if size.startswith("0x") else int(size)
            self.symbols[name] = (int(value, 16), size, kind, bind == "WEAK")
        self.relocations = {}  # address -> (symbol or None, addend)
        for line in run("readelf", "-W", "-r", path).splitlines():
            parts = line.split()
            if len(parts) >= 4 and parts[2] == "R_X86_64_RELATIVE":
                self.relocations[int(parts[0], 16)] = (None, int(parts[3], 16))
            elif len(parts) >= 7 and parts[2] == "R_X86_64_64":
                addend = int(parts[6], 16) * (-1 if parts[5] == "-" else 1)
                self.relocations[int(parts[0], 16)] = (parts[4].split("@")[0], addend)
            elif len(parts) >= 3 and parts[0][:1].isdigit() and parts[2].startswith("R_X86_64"):
                self.relocations[int(parts[0], 16)] = ("", 0)  # of another kind: not copied
        self.segments = []  # (address, file offset, size in the file)
        for line in run("readelf", "-W", "-l", path).splitlines():
            parts = line.split()
            if parts and parts[0] == "LOAD":
                self.segments.append((int(parts[2], 16), int(parts[1], 16), int(parts[4], 16)))
        with open(path, "rb") as f:
            self.image = f.read()
        self.by_address = sorted((v[0], v[1], name) for name, v in self.symbols.items())

    def bytes_at(self, address, size):
        for start, offset, length in self.segments:
            if start <= address and address + size <= start + length:
                return self.image[offset + address - start:offset + address - start + size]
        return None  # in no segment's file part (.bss): not copied

    def symbol_at(self, address):
        """The exported symbol holding an address, and the offset into it."""
        best = None
        for start, size, name in self.by_address:
            if start <= address < start + max(size, 1):
                if best is None or self.symbols[name][2] == "FUNC":
                    best = (name, address - start)
        return best


def is_copied_data(name, info):
    return info[2] == "OBJECT" and info[1] > 0 and name.startswith(("_ZTV", "_ZTI", "_ZTS"))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    group, output, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    if not re.fullmatch(r"[a-z][a-z0-9_]*", group):
        sys.exit("lazy_library: the group is a lower-case identifier")
    libraries = [Library(i, p) for i, p in enumerate(paths)]

    # The first library of the group that exports a name answers for it, as at run time.
    owner = {}
    for lib in libraries:
        for name, info in lib.symbols.items():
            owner.setdefault(name, (lib, info))

    # Strong functions get a stub; a weak one (an inline function or a template the library
    # happens to hold) is the program's own as well, and gets a weak stub only when a copied
    # vtable names it, so that the program's own still comes first.
    functions = {}  # name -> (library index, weak)
    for name, (lib, info) in owner.items():
        if info[2] == "FUNC" and not info[3]:
            functions[name] = (lib.index, False)

    # The copies: each a list of items, bytes or (symbol, addend) for a pointer.
    copies = {}
    candidates = {name: (lib, info) for name, (lib, info) in owner.items()
                  if is_copied_data(name, info)}

    def target(lib, symbol, addend):
        """What a pointer in a copy names: a stub, another copy, or a symbol of elsewhere."""
        if symbol == "":
            return None
        if symbol is None:
            found = lib.symbol_at(addend)
            if not found:
                return None
            symbol, addend = found
        if symbol in owner:
            slib, info = owner[symbol]
            if info[2] == "FUNC":
                if symbol not in functions:
                    functions[symbol] = (slib.index, True)
                return (symbol, addend)
            return (symbol, addend) if symbol in candidates else None
        return (symbol, addend)  # another library the program links, such as the C++ runtime

    for name, (lib, info) in candidates.items():
        address, size = info[0], info[1]
        raw = lib.bytes_at(address, size)
        if raw is None:
            continue
        items, at, ok = [], 0, True
        while at < size:
            reloc = lib.relocations.get(address + at)
            if reloc is not None:
                named = target(lib, *reloc)
                if named is None or at + 8 > size:
                    ok = False
                    break
                items.append(named)
                at += 8
            else:
                items.append(raw[at:at + 1])
                at += 1
        if ok:
            copies[name] = items

    # A copy that points at a copy not made is not made either.
    changed = True
    while changed:
        changed = False
        for name in list(copies):
            if any(isinstance(i, tuple) and i[0] in candidates and i[0] not in copies
                   for i in copies[name]):
                del copies[name]
                changed = True

    stubs = sorted(functions.items())
    table = f"vxm_lazy_table_{group}"
    common = f"vxm_lazy_enter_{group}"
    asm = [".text"]
    for i, (name, (_, weak)) in enumerate(stubs):
        asm += [
            f".{'weak' if weak else 'globl'} {name}",
            f".type {name}, @function",
            f"{name}:",
            f"  jmp *{table}+{8 * i}(%rip)",
            f".size {name}, .-{name}",
            f".Lfirst_{i}:",
            f"  pushq ${i}",
            f"  jmp {common}",
        ]
    # The first call of a stub: keep the argument registers, look the function up (opening the
    # libraries the first time), then go on into it as if it had been called directly. The
    # unwind notes let an error thrown by the lookup reach the caller.
    asm += [
        f".type {common}, @function",
        f"{common}:",
        "  .cfi_startproc",
        "  .cfi_adjust_cfa_offset 8",
    ]
    for reg in ("rdi", "rsi", "rdx", "rcx", "r8", "r9", "rax"):
        asm += [f"  pushq %{reg}", "  .cfi_adjust_cfa_offset 8"]
    asm += ["  subq $136, %rsp", "  .cfi_adjust_cfa_offset 136"]
    asm += [f"  movdqu %xmm{k}, {16 * k}(%rsp)" for k in range(8)]
    asm += [
        f"  leaq vxm_lazy_group_{group}(%rip), %rdi",
        "  movq 192(%rsp), %rsi",
        "  call vxm_lazy_resolve",
    ]
    asm += [f"  movdqu {16 * k}(%rsp), %xmm{k}" for k in range(8)]
    asm += ["  addq $136, %rsp", "  .cfi_adjust_cfa_offset -136"]
    for reg in ("rax", "r9", "r8", "rcx", "rdx", "rsi", "rdi", "r11"):
        asm += [f"  popq %{reg}", "  .cfi_adjust_cfa_offset -8"]
    asm += [
        f"  leaq {table}(%rip), %r10",
        "  jmp *(%r10,%r11,8)",
        "  .cfi_endproc",
        f".size {common}, .-{common}",
        ".data",
        ".balign 8",
        f".globl {table}",
        f".hidden {table}",
        f"{table}:",
    ]
    asm += [f"  .quad .Lfirst_{i}" for i in range(len(stubs))]
    asm.append('.section .data.rel.ro,"aw"')
    for name, items in sorted(copies.items()):
        lib, info = candidates[name]
        asm += [
            f".balign {1 if name.startswith('_ZTS') else 16}",
            f".weak {name}",
            f".type {name}, @object",
            f".size {name}, {info[1]}",
            f"{name}:",
        ]
        pending = b""
        for item in items + [None]:
            if isinstance(item, bytes):
                pending += item
                continue
            if pending:
                asm.append("  .byte " + ",".join(str(b) for b in pending))
                pending = b""
            if item is not None:
                asm.append(f"  .quad {item[0]}{item[1]:+d}")
    asm.append('.section .note.GNU-stack,"",@progbits')

    out = [f"// Made by tools/lazy_library.py from: {' '.join(soname(p) for p in paths)}.",
           '#include "platform/lazy_library.h"\n', 'asm(R"(']
    out += asm
    out += [')");\n', 'extern "C" {', f"extern void* {table}[];", "}\n", "namespace {",
            "const char* const kLibraries[] = {"]
    out += [f'    "{soname(p)}",' for p in paths]
    out.append("};")
    out.append("const platform::LazySymbol kFunctions[] = {")
    out += [f'    {{"{name}", {lib}}},' for name, (lib, _) in stubs]
    out.append("};")
    out.append("}  // namespace\n")
    out.append(f'extern "C" platform::LazyGroup vxm_lazy_group_{group};')
    out.append(f"platform::LazyGroup vxm_lazy_group_{group} = {{")
    out.append(f'    "{group}", kLibraries, {len(paths)}, kFunctions, {len(stubs)}, {table}}};')
    out.append("// Known to the check at start (platform::OpenLazyLibraries).")
    out.append(f"static const bool registered = platform::RegisterLazyGroup(&vxm_lazy_group_{group});")
    with open(output, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

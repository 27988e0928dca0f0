#!/usr/bin/env python3
# Lists the include cycles among the units (a header with its sources) of a source folder.
"""Usage: include_cycles.py FOLDER...

A unit is a header with the .cpp of the same name; a .cpp without a header of its own belongs to the
longest header name it starts with (shaper_layer_roi.cpp to shaper_layer). Test folders are left out.
Prints each strongly connected group of units with the include lines that tie it, or "no include cycles"."""
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def sources(folders):
    for folder in folders:
        for d, dirs, files in os.walk(folder):
            dirs[:] = [x for x in dirs if x != 'tests']
            for f in sorted(files):
                if f.endswith(('.h', '.cpp')):
                    yield os.path.join(d, f)


def main(folders):
    files = list(sources(folders))
    headers = {os.path.basename(f)[:-2] for f in files if f.endswith('.h')}

    def unit(path):
        stem = os.path.basename(path).rsplit('.', 1)[0]
        if stem in headers:
            return stem
        owners = [h for h in headers if stem.startswith(h + '_')]
        return max(owners, key=len) if owners else stem

    edges = {}
    for f in files:
        u = unit(f)
        with open(f, encoding='utf-8') as text:
            for line in text:
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = os.path.basename(m.group(1))
                if target.endswith('.h') and target[:-2] in headers and unit(target) != u:
                    edges.setdefault(u, {}).setdefault(unit(target), set()).add(os.path.relpath(f))

    # Tarjan's strongly connected components, iterative so deep graphs do not hit the recursion limit.
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    for start in sorted({unit(f) for f in files}):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            v, children = work[-1]
            for w in children:
                if w not in index:
                    index[w] = low[w] = len(index)
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(edges.get(w, {})))))
                    break
                if w in on_stack:
                    low[v] = min(low[v], index[w])
            else:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[v])
                if low[v] == index[v]:
                    group = []
                    while True:
                        w = stack.pop()
                        on_stack.discard(w)
                        group.append(w)
                        if w == v:
                            break
                    if len(group) > 1:
                        groups.append(sorted(group))
    for group in groups:
        print('cycle of %d units: %s' % (len(group), ' '.join(group)))
        for u in group:
            for v, where in sorted(edges.get(u, {}).items()):
                if v in group:
                    print('    %s -> %s  (%s)' % (u, v, ', '.join(sorted(where))))
    if not groups:
        print('no include cycles')
    return 0


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))

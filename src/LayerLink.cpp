// SPDX-License-Identifier: GPL-3.0-or-later
// The program each library is linked into whole (src/CMakeLists.txt): it runs nothing; that
// its link succeeds is the point, since every symbol a layer uses must come from below it.
int main() { return 0; }

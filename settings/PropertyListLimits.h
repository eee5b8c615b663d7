// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checks of a property list's bytes, made before libplist reads them. libplist (2.2.0 in
// Debian 12) trusts what it is given:
//   - its XML reader builds any depth of nesting without recursing, but freeing the tree (which
//     it also does itself when it meets an error half-way) recurses once per level, so a file of
//     200,000 nested arrays overflows the stack;
//   - its binary reader recurses once per level while reading, and it reads an object afresh for
//     every reference to it, so a few hundred bytes whose arrays refer to one array at each level
//     expand without bound;
//   - it aborts the process when it hands out a dictionary key holding a NUL character.
// A file that fails these checks is not a settings file of ours and is refused whole, before any
// of it is parsed. The checks walk the bytes once, iteratively, in memory bounded by the limits.
//
// Any thread; nothing is kept between calls.

#include <QByteArray>
#include <QtGlobal>

// Nesting levels of arrays and dictionaries; the top dictionary is level 1.
inline constexpr int kMaxPropertyListDepth = 64;
// Values, dictionary keys, arrays and dictionaries, with every reference to a shared object of a
// binary file counted again (as libplist copies it).
inline constexpr qint64 kMaxPropertyListObjects = 100000;
// Bytes of the strings (keys included) and data of a binary file once its shared objects are
// copied; strings stored as UTF-16 count three bytes a unit, as they may take in UTF-8.
inline constexpr qint64 kMaxPropertyListPayload = 4 * 1024 * 1024;

// A binary property list ("bplist00"): its trailer, offset table and every object the table
// names are well formed and lie inside the file, no string holds a NUL character, the objects
// reached from the top one form no cycle, and their expansion keeps within the limits above.
bool BinaryPropertyListWithinLimits(const QByteArray& bytes);

// An XML property list, as UTF-8: no NUL character (itself or as a character reference), at
// most kMaxPropertyListObjects elements and kMaxPropertyListDepth levels of arrays and
// dictionaries. The markup is read as libplist reads it (double-quoted runs inside tags,
// processing instructions and the document type hide what they hold); markup that it could read
// otherwise, or would not read at all, is refused.
bool XmlPropertyListWithinLimits(const QByteArray& utf8);

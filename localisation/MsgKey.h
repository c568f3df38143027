#pragma once

// A message of the program's own catalogue (own_messages.tsv): its row, and in its type the
// number of inserts its texts take, so that a call with another count does not compile.
template <int Inserts>
struct MsgKey
{
    int index;
};

// A message that counts: {1} of its texts is the count. `other` is the row that says every
// count but one, `one` the row that says one (its key followed by "WhenOne" in own_messages.tsv).
template <int Inserts>
struct MsgCountKey
{
    int other;
    int one;
};

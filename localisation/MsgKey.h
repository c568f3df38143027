#pragma once

// A message of the program's own catalogue (own_messages.tsv): its row, and in its type the
// number of inserts its texts take, so that a call with another count does not compile.
template <int Inserts>
struct MsgKey
{
    int index;
};

#pragma once

#include <exception>

class Cliente;

// A result whose student's row is no longer in the database (deleted on another workstation
// while he was inside): nothing of it is stored under a code no student has, and he is told so.
// Saving again would not help.
class StudentGone : public std::exception
{
public:
    const char* what() const noexcept override { return "The student's row is no longer in the database."; }
};

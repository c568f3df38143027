#pragma once

// Uniform draws in [0, 1) for the model data of the data-entry tests. The program's source is
// seeded once; tests install a scripted one.
class RandomSource
{
public:
    virtual ~RandomSource();
    virtual double next() = 0;

    // The installed source, else the program's own.
    static RandomSource& current();
    // Installs a source (null: back to the program's own); the caller keeps it alive.
    static void install(RandomSource* source);
};

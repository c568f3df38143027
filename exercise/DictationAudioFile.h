#pragma once

#include <QString>

// The recording of a dictation: the file that `name` (EJERCICIOS mp3, which may come from an
// imported or updated course) names inside the audio `folder`. A backslash separates folders
// and names match the files on disk without regard to case. An empty name, an absolute one
// or one that leaves the folder through ".." names nothing. Returns the file's path on disk,
// or an empty text when there is no such file.
QString dictationAudioFile(const QString& folder, const QString& name);

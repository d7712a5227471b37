#pragma once

/** Keeps a write into a closed pipe or socket from ending the process.

    Elsewhere than on Windows such a write raises SIGPIPE, whose default action kills the
    process without a word. The program loads plug-ins that carry a framework of their own,
    and those write into their own message sockets, also while their module is let go of; a
    host must see an error return there, not die. Called once at start-up.
*/
struct PlatformBrokenPipe
{
    static void ignoreSignal();
};

// The program RunProgram is tested with. Started as "run_probe exec PATH", it writes a line to a
// stream it leaves open and replaces itself with the program at PATH; anything after that call
// means the exec failed. Started with no arguments (as RunProgram starts it), it records its
// argument count and argument 0 in "exec_marker.txt" in the current folder.
#include <cstdio>
#include <cstring>

#include "ardelix/files.h"
#include "files/files_lifecycle.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "exec") == 0) {
        StartStreamTable();
        const int32_t stream = OpenFileForWriting("exec_before.txt");
        WriteStreamLine(stream, "written before the exec");
        const int32_t result = RunProgram(argv[2]);
        std::printf("RunProgram returned %d\n", result);
        return 3;
    }
    std::FILE* marker = std::fopen("exec_marker.txt", "wb");
    if (marker == nullptr) return 4;
    std::fprintf(marker, "%d\n%s", argc, argv[0]);
    std::fclose(marker);
    return 0;
}

#pragma once
// linsuan-cli ends on Ctrl-C (SIGINT), SIGTERM, a closed terminal (SIGHUP), SIGQUIT and a reader
// that went away (SIGPIPE) as it would without a handler, but removes its temporary database
// first. Installed before that file exists, so no moment of a run leaves it behind. A signal the
// program was started with ignored (nohup, background jobs) stays ignored.
void removeTemporaryFilesOnTerminationSignals();

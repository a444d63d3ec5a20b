## bytes = process_status (name)
## A size field of this process's /proc/self/status ("VmRSS", "VmHWM",
## "VmSize", ...), in bytes.
function bytes = process_status (name)
  status = fileread ("/proc/self/status");
  at = strfind (status, [name ":"]);
  bytes = sscanf (status(at + numel (name) + 1:end), "%d", 1) * 1024;
endfunction

// Stand-in for MATLAB's libmat. MATLAB's Linux plug-ins name it among their
// libraries; qorvel calls nothing in it, so the library only has to exist
// under its name for the plug-in to link and load.

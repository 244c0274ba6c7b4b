<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>The program database could not be opened. If the problem persists, check the program data folder.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>Close the Program</translation>
    </message>
    <message>
        <source>Folder Refused %1.</source>
        <translation>The folder %1 cannot hold a course's files: it is not a full path, or it is the home folder, a folder above it or the program's own data folder. Nothing was written to it or deleted from it. Choose another folder for the course.</translation>
    </message>
    <message>
        <source>Player Running.</source>
        <translation>The player is already running on this library but is not answering yet (it may still be starting). Wait for its window, then try again.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Course Missing.</source>
        <translation>This course is no longer in your library.</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>An error %1 occurred while accessing the database. Resetting the program usually solves it; your course files stay on disk.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
    <message>
        <source>Next Exam %1.</source>
        <translation>Up next is the exam “%1”: take it from the course page when you are ready.</translation>
    </message>
    <message>
        <source>Course End.</source>
        <translation>You have reached the end of the course.</translation>
    </message>
    <message>
        <source>Courses Recovered.</source>
        <translation>%1 courses came back from the damaged database with everything that could still be read. The damaged file is kept as &quot;%2&quot; in the program data folder. The program restarts now.</translation>
    </message>
    <message>
        <source>Nothing Recovered.</source>
        <translation>Nothing could be read back from the damaged database, so it was left in place exactly as it was. The program closes now; if the error comes back at the next start, please contact support.</translation>
    </message>
    <message>
        <source>Restart APP</source>
        <translation>Restart the Program</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>Open Sidebar</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Low Complexity Playing</source>
        <translation>The low-complexity file of this lesson is playing</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>Captions</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>Mute/Unmute</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Package Support</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>Error Help</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>Network Error Help</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>Download New Version</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>A new version of the app is available.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>Error %1 in playing audio.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>Error %1 occurred while reading the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>Free up at least %2 MB of space on drive %1.</translation>
    </message>
    <message>
        <source>Net Offline %1.</source>
        <translation>Network Error %1 while updating. Although you can use it offline, the data might be outdated.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>This version of the app is no longer supported, please download and install the new version.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>This file is not uploaded or removed from the server by the publisher.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>This file requires a newer version of the app to be played.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>This file is not completely uploaded yet.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occurred while playing the file.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occurred.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>Network Help</translation>
    </message>
    <message>
        <source>Starting In</source>
        <translation>Starting in %1 s · %2 KB/s</translation>
    </message>
    <message>
        <source>Resuming In</source>
        <translation>Resuming in %1 s · %2 KB/s</translation>
    </message>
    <message>
        <source>Link Speed</source>
        <translation>%1 KB/s</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Toggle Sidebar</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalize</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>Back to Courses</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>Close Search</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>Package Support Page</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>Show Storage Location</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>Change Storage Location</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>Choose New Location</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>Delete Course</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>Deleting the course will not delete its files. Are you sure you want to delete %1?</translation>
    </message>
    <message>
        <source>Continue %1</source>
        <translation>Continue: %1</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>Add to Download List</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Delete File</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
</context>
<context>
    <name>SAdd</name>
    <message>
        <source>Published By %1</source>
        <translation>Published by %1</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
    <message>
        <source>Add Course Help.</source>
        <translation>Each course comes with a course file from its publisher. Open that file here to add the course to your library.</translation>
    </message>
    <message>
        <source>Open Course File</source>
        <translation>Open Course File</translation>
    </message>
    <message>
        <source>Course files (*.orvacourse)</source>
        <translation>Course files (*.orvacourse)</translation>
    </message>
    <message>
        <source>Storage Folder</source>
        <translation>Storage folder for the course files:</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>Choose Folder</translation>
    </message>
    <message>
        <source>Unnamed Course</source>
        <translation>Unnamed Course</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Course File Error.</source>
        <translation>This course file cannot be read.</translation>
    </message>
    <message>
        <source>Folder Error %1.</source>
        <translation>The folder %1 could not be created.</translation>
    </message>
    <message>
        <source>Course Exists.</source>
        <translation>This course is already in your library.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;Scheduled download is disabled.&lt;/b&gt;&lt;br&gt;To activate the scheduled download, set the start and end time of the download in the program settings.</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;No file has been added to the download list.&lt;/b&gt;&lt;br&gt;To add a file to the download list, right-click on it and select Add to Download List.</translation>
    </message>
    <message>
        <source>Download Finished %1</source>
        <translation>Download finished: %1</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>Downloads are limited for this account. Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>It is not possible to access this article due to one of the reasons of not passing the prerequisite exam, not paying the installments or... Contact support for more information.</translation>
    </message>
    <message>
        <source>DL Short.</source>
        <translation>The server does not have the whole file. Try again later with Reset Errors.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Low Complexity File</source>
        <translation>Low complexity file</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>Settings Help</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>Continue Playback On Video Start</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>Pause and Resume on Window Focus</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>Night Download</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>Till</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>Application must be open during this period.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>Download Low Complexity File</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>Render Video Using GPU</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Picture Quality</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>Sample Type</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>Mono Audio</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>Amplify Audio</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>Reset Application Database</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>The new language takes effect after the program is started again.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>Resetting the program deletes all registered courses, but it won't delete the files. Are you sure you want to reset the program?</translation>
    </message>
    <message>
        <source>Lesson Quality</source>
        <translation>Lesson File</translation>
    </message>
    <message>
        <source>Quality Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Quality Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Quality Low</source>
        <translation>Low complexity</translation>
    </message>
    <message>
        <source>Play Next</source>
        <translation>Play next lesson automatically</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>Caption size</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>Start exam</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>End exam</translation>
    </message>
    <message>
        <source>%1 Minutes</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 Hours</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 Days</source>
        <translation>%1 d</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>Prerequisite for the following items</translation>
    </message>
    <message>
        <source>Exam Mark: %1</source>
        <translation>Minimum correct: %1%</translation>
    </message>
    <message>
        <source>Exam Duration: %1</source>
        <translation>Duration: %1 min</translation>
    </message>
    <message>
        <source>Exam Retake: %1</source>
        <translation>Retake: %1</translation>
    </message>
    <message>
        <source>Exam Retake After: %1</source>
        <translation>Retake the exam after: %1</translation>
    </message>
    <message>
        <source>Exam Result Passed: %1 of %2</source>
        <translation>Correct answers: %1 of %2. The minimum score was reached.</translation>
    </message>
    <message>
        <source>Exam Result Failed: %1 of %2</source>
        <translation>Correct answers: %1 of %2. The minimum score was not reached.</translation>
    </message>
    <message>
        <source>Exam No Connection.</source>
        <translation>Could not connect to the server.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>The exam time is over.</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Next %1 In %2</source>
        <translation>Next: %1 in %2 s</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Done %1 Of %2</source>
        <translation>%1 of %2 done</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>Transcript</translation>
    </message>
</context>
<context>
    <name>WTranscript</name>
    <message>
        <source>Transcript</source>
        <translation>Transcript</translation>
    </message>
    <message>
        <source>Search Transcript</source>
        <translation>Search Transcript</translation>
    </message>
    <message>
        <source>Captions could not be read</source>
        <translation>Captions could not be read</translation>
    </message>
</context>
<context>
    <name>WSaid</name>
    <message>
        <source>Play from %1</source>
        <translation>Play from %1</translation>
    </message>
    <message>
        <source>Said at %1: %2</source>
        <translation>Said at %1: %2</translation>
    </message>
</context>
<context>
    <name>Spoken</name>
    <message>
        <source>One Hour</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>Hours %1</source>
        <translation>%1 hours</translation>
    </message>
    <message>
        <source>One Minute</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>Minutes %1</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>One Second</source>
        <translation>1 second</translation>
    </message>
    <message>
        <source>Seconds %1</source>
        <translation>%1 seconds</translation>
    </message>
    <message>
        <source>Units %1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Time %1 Of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Percent %1</source>
        <translation>%1 percent</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>audio</translation>
    </message>
    <message>
        <source>Text Lesson</source>
        <translation>text</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>exam</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>playing</translation>
    </message>
    <message>
        <source>Locked By Exam</source>
        <translation>locked by an exam</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>done</translation>
    </message>
    <message>
        <source>Watched %1</source>
        <translation>%1 percent watched</translation>
    </message>
    <message>
        <source>Not Started</source>
        <translation>not started</translation>
    </message>
    <message>
        <source>Continue Here</source>
        <translation>continue here</translation>
    </message>
    <message>
        <source>List Comma</source>
        <translation>, </translation>
    </message>
    <message>
        <source>Expanded</source>
        <translation>expanded</translation>
    </message>
    <message>
        <source>Collapsed</source>
        <translation>collapsed</translation>
    </message>
    <message>
        <source>Left %1</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>Playing %1</source>
        <translation>Playing: %1</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
</context>
<context>
    <name>KeySheet</name>
    <message>
        <source>Play or pause</source>
        <translation>Play or pause</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>Back or forward 10 seconds</translation>
    </message>
    <message>
        <source>Back or forward 5 seconds</source>
        <translation>Back or forward 5 seconds</translation>
    </message>
    <message>
        <source>The start or the last 5 seconds (player focused)</source>
        <translation>The start or the last 5 seconds (player focused)</translation>
    </message>
    <message>
        <source>Volume up or down (player focused)</source>
        <translation>Volume up or down (player focused)</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>Mute or unmute</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>Slower or faster</translation>
    </message>
    <message>
        <source>Next lesson</source>
        <translation>Next lesson</translation>
    </message>
    <message>
        <source>Full screen (Return: player focused)</source>
        <translation>Full screen (Return: player focused)</translation>
    </message>
    <message>
        <source>Leave full screen, stop the countdown, go back</source>
        <translation>Leave full screen, stop the countdown, go back</translation>
    </message>
    <message>
        <source>Between the sidebar and the player</source>
        <translation>Between the sidebar and the player</translation>
    </message>
    <message>
        <source>Next or previous control</source>
        <translation>Next or previous control</translation>
    </message>
    <message>
        <source>Move in a list (Home and End: its ends)</source>
        <translation>Move in a list (Home and End: its ends)</translation>
    </message>
    <message>
        <source>Open or close a segment</source>
        <translation>Open or close a segment</translation>
    </message>
    <message>
        <source>Open the course, start the lesson</source>
        <translation>Open the course, start the lesson</translation>
    </message>
    <message>
        <source>Back to the courses</source>
        <translation>Back to the courses</translation>
    </message>
    <message>
        <source>A letter</source>
        <translation>A letter</translation>
    </message>
    <message>
        <source>Search the list</source>
        <translation>Search the list</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>This list of keys</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>Keyboard Keys</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
